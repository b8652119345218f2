#include "shell/modMain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/OpenRefusal.h"
#include "ini/Ini.h"
#include "registry/Registry.h"
#include "shell/LockWait.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmOpt.h"
#include "shell/frmSplash.h"
#include "shell/modDataBase.h"
#include "shell/modForms.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui/OwnFiles.h"
#include "ui/ResString.h"
#include "ui/ScratchFile.h"

namespace {

int gLockFd = -1;
bool gEnding = false;
QPointer<frmSplash> gSplash;

EndHandler& EndHook() {
    static EndHandler h;
    return h;
}

// The missing configuration file ends the program with its own message.
void ShowMissingIni(const QString& file) {
    ui::MsgBox(QStringLiteral("应用程序配置文件") + QDir::toNativeSeparators(file) +
                   QStringLiteral("不存在，系统要退出"),
               ui::vbExclamation | ui::vbOKOnly, QStringLiteral("结束提示"));
}

}  // namespace

QString ResText(int id, const QString& text) {
    return ui::HasResString(id) ? ui::LoadResString(id) : text;
}

bool AcquireInstanceLock(const QString& lockPath) {
    ReleaseInstanceLock();
    if (lockPath.isEmpty()) return true;
    const QByteArray path = QFile::encodeName(lockPath);
    // flock needs no write access; the file is the user's own.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock to be had; never keep the program from starting over it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    gLockFd = fd;
    return true;
}

void ReleaseInstanceLock() {
    if (gLockFd >= 0) ::close(gLockFd);
    gLockFd = -1;
}

namespace {

// A folder only this user can reach: a real folder (not a link), owned by the user, closed to others.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The user's runtime folder, or a private folder of the user's in the temporary folder; empty when
// neither can be had.
QString UserLockFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return QFile::decodeName(runtime);
    const QByteArray own =
        QFile::encodeName(QDir(ui::TempFolder()).filePath(QStringLiteral("vorenta-%1").arg(::getuid())));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return QString();
    return IsPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

}  // namespace

QString DefaultInstanceLockPath(const QString& programFolder) {
    const QString folder = UserLockFolder();
    if (folder.isEmpty()) return QString();
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash(QFile::encodeName(canonical.isEmpty() ? programFolder : canonical),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir(folder).filePath(QStringLiteral("kaoqin-%1.lock").arg(QString::fromLatin1(id)));
}

QString RunningProgramFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

namespace {

enum class Opened { Yes, Busy, No };

// Opens gConn; the first read waits up to firstWaitMs for another workstation (under the lock-wait window).
// A database another workstation holds longer gives Busy, for the caller to tell; every other failure is
// told here in its own words.
Opened OpenConnection(int firstWaitMs) {
    const QString ini = IniFilePath();
    // The database key is a setting of the configuration file, so without the file nothing can open.
    if (!FileExists(ini)) {
        ShowMissingIni(ini);
        return Opened::No;
    }
    gDBPassword = ReadIniString(QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), ini).trimmed();
    gDBPath = QDir(AppPath()).filePath(QStringLiteral("Data/Pelkam.mdb"));
    // Without a key the database would only answer "not a valid password": name the setting instead.
    if (gDBPassword.isEmpty()) {
        ui::MsgBox(QStringLiteral("应用程序配置文件") + QDir::toNativeSeparators(ini) +
                       QStringLiteral("中没有数据库密钥（[DATABASE] 节的 PASSWORD 设置），系统要退出"),
                   ui::vbExclamation | ui::vbOKOnly, QStringLiteral("结束提示"));
        return Opened::No;
    }
    // The key stays out of every text that could be shown or handed on.
    gConnString = QStringLiteral("Data Source=") + gDBPath;
    // Nothing the user chooses to write may land on the database or the settings that hold its key.
    ui::SetOwnFiles(ProgramOwnFiles(gDBPath, ini, registry::StoreFile(kProfileStoreApp)));
    // A restore or repair killed half way leaves its scratch copies; they go while nobody uses the database.
    // The backup such a repair had made of the data before it stays, and the user learns where it is.
    ScratchLeftovers left;
    RemoveScratchLeftovers(gDBPath, QDir(AppPath()).filePath(QStringLiteral("Data")), left);
    // Exports, printouts and backups killed half way leave scratch files in the temporary folder too, or a
    // note there of the folder they wrote in.
    ui::RemoveDeadScratch(ui::TempFolder(), {}, {}, ui::ScratchFolders::None, &left.stranded);
    // Settings saves killed before their new copy replaced the file leave that copy beside it (the settings
    // file's holds the database key).
    ini::RemoveKilledSaves(ini);
    registry::RemoveKilledSaves(kProfileStoreApp);
    for (const QString& backup : left.unfinishedBackups)
        ui::MsgBox(
            QStringLiteral("上次的数据修复与压缩没有完成。修复前的数据备份在：\r\n\r\n") +
                QDir::toNativeSeparators(backup) + QStringLiteral("\r\n\r\n") +
                QStringLiteral("如需要修复前的数据，可用[数据库恢复]恢复该备份；不需要时可删除该文件。"),
            ui::vbExclamation, QStringLiteral("数据修复与压缩"));
    for (const QString& replaced : left.replacedDatabases)
        ui::MsgBox(
            QStringLiteral("上次的数据恢复或数据修复与压缩替换数据库后，替换前的数据库留在：\r\n\r\n") +
                QDir::toNativeSeparators(replaced) + QStringLiteral("\r\n\r\n") +
                QStringLiteral("如需要替换前的数据，可用[数据库恢复]恢复该文件；不需要时可删除该文件。"),
            ui::vbExclamation, QStringLiteral("系统提示"));
    if (!left.stranded.isEmpty()) {
        QStringList names;
        for (const QString& path : left.stranded) names << QDir::toNativeSeparators(path);
        ui::MsgBox(QStringLiteral("以下文件是本系统以前的数据恢复、数据修复与压缩或备份留下的，但已不是当时记录的"
                                  "文件（程序文件夹可能被复制或移动过），无法确认可以删除，已保留：\r\n\r\n") +
                       names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("如需要其中的数据库，可用[数据库恢复]恢复；不需要时可删除这些文件。"),
                   ui::vbExclamation, QStringLiteral("系统提示"));
    }
    gConn = std::make_shared<ado::Connection>();
    try {
        gConn->Open(gDBPath, gDBPassword, firstWaitMs);
        gConn->SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
    } catch (const ado::Error& e) {
        if (e.Description == ado::BusyText() || e.Description == ado::MarkHeldText()) return Opened::Busy;
        ui::MsgBox(e.InOwnWords() ? e.Description : e.Description + QString::number(e.Number), ui::vbOKOnly);
        return Opened::No;
    }
    return Opened::Yes;
}

}  // namespace

namespace {

// Opens gConn. Another workstation's hold on the database (a long write, its restore or repair) is waited
// for (the maintenance wait, under the lock-wait window); when it outlasts the wait the user is told
// (titled `title`, worded for a first opening or a reopening) and chooses: try again, or leave the program.
bool OpenWaitingForOthers(const QString& title, bool reopening) {
    for (;;) {
        switch (OpenConnection(MaintLockWait())) {
            case Opened::Yes:
                return true;
            case Opened::No:
                return false;
            case Opened::Busy:
                break;
        }
        // The other workstation may let go any moment: the program ends only when the user wants it.
        const QString what =
            reopening ? QStringLiteral("暂时无法重新打开。") : QStringLiteral("暂时无法打开。");
        if (ui::MsgBox(QStringLiteral("数据库正被其他工作站使用，") + what + QStringLiteral("\r\n\r\n") +
                           QStringLiteral("请稍候，按[重试]再试；按[取消]退出本系统。"),
                       ui::vbRetryCancel | ui::vbExclamation, title) != ui::vbRetry)
            return false;
    }
}

}  // namespace

bool OpenDatabase() {
    return OpenWaitingForOthers(QString(), false);
}

bool ReopenDatabase(const QString& title) {
    return OpenWaitingForOthers(title, true);
}

void Main() {
    try {
        QDir::setCurrent(AppPath());
        ShowLockWaits(true);
        forms::RegisterAllWindows();
        gSplash = new frmSplash;
        gSplash->show();
        ui::DoEvents();
        if (!OpenDatabase()) {
            EndApplication();
            return;
        }
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
        gSplash->StartTimer();
    } catch (const ado::Error& e) {
        ui::MsgBox(e.InOwnWords() ? e.Description : e.Description + QString::number(e.Number), ui::vbOKOnly);
        EndApplication();
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbOKOnly);
        EndApplication();
    }
}

void StartApplication() {
    try {
        {
            frmLogin login;
            login.IsFirstLogin = true;
            login.exec();
            if (!login.IsLoginOK) {
                EndApplication();
                return;
            }
            gUserName = login.LoginName;
            gUserRight = login.LoginRight;
        }
        gWorkHours = 8;
        gRestName = ui::LoadResString(100);
        if (!ReadCommSettings()) {
            EndApplication();
            return;
        }
        LoadItemLists();
        { frmOpt profile; }  // loading it reads the company profile into the globals

        auto* main = new frmMain;
        main->showMaximized();
        ui::DoEvents();
        if (gSplash) {
            gSplash->close();
            gSplash->deleteLater();
        }
    } catch (const ado::Error& e) {
        ui::MsgBox(e.InOwnWords() ? e.Description : e.Description + QString::number(e.Number),
                   ui::vbCritical | ui::vbOKOnly);
        EndApplication();
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbCritical | ui::vbOKOnly);
        EndApplication();
    }
}

bool IsEnding() {
    return gEnding;
}

EndHandler SetEndApplicationHandler(EndHandler handler) {
    EndHandler old = std::move(EndHook());
    EndHook() = std::move(handler);
    return old;
}

void EndApplication() {
    if (gEnding) return;
    gEnding = true;
    // Every window is unloaded as closed by the program: the main window asks nothing now.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::SplashScreen) windows.append(w);
    }
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible()) w->close();
    for (const QPointer<QWidget>& w : windows)
        if (w) w->deleteLater();
    EraseItemLists();
    if (gConn && gConn->IsOpen()) gConn->Close();
    gConn.reset();
    if (EndHook()) {
        EndHook()();
        gEnding = false;
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

QString GetDBPassword() {
    return gDBPassword;
}
