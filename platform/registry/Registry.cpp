#include "registry/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <cerrno>

#include "ui/Leftover.h"
#include "ui/ScratchFile.h"
#include "ui/SystemReason.h"

namespace registry {

namespace {

constexpr auto kOrganisation = "VB and VBA Program Settings";

QString Path(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

thread_local QString tLastError;

// The settings' own words, shared with the settings file. err 0: the reason is not known.
bool Fail(int err, const QString& file) {
    tLastError = ui::SettingsNotSaved(err, file);
    return false;
}

// Writes all of data to fd; the system's reason when it cannot, else 0.
int WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// QSettings tells only that it failed, not why. Asks the system by writing a probe of the size the settings
// need in the save's own folder beside them; its reason, or 0 when such a file can be written.
int WhyNotWritten(const QString& work, qint64 size) {
    const QByteArray name = QFile::encodeName(QDir(work).filePath(QStringLiteral("probe")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = WriteAll(fd, QByteArray(static_cast<qsizetype>(size), ' '));
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    ::unlink(name.constData());
    return err;
}

// What saves killed on their way left beside the store's file `target` (the file a link leads to).
void RemoveDeadCopies(const QFileInfo& target) {
    ui::RemoveDeadScratch(target.absolutePath(), {target.fileName()}, {}, ui::ScratchFolders::SettingsCopy);
}

}  // namespace

QString LastError() {
    return tLastError;
}

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    const QVariant v = s.value(Path(section, key));
    if (!v.isValid()) return def;
    // A value with bare commas that someone wrote into the file by hand reads back as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    return SaveSettings(app, section, {{key, value}});
}

// QSettings replaces its file through a save-file whose buffered write can fail unseen: a full disk would
// leave the file cut with the status still clean. So the change is made on a copy beside the file, the copy
// is read back whole, and only then renamed over the file. The copy, and what QSettings makes beside it,
// lie in a locked scratch folder of the save's own beside the store: a save killed half way leaves only
// that, and the next save removes it.
bool SaveSettings(const QString& app, const QString& section, const QList<QPair<QString, QString>>& values) {
    tLastError.clear();
    QString file;
    QMap<QString, QVariant> expected;
    {
        const QSettings now(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
        file = now.fileName();
        if (now.status() != QSettings::NoError)
            return Fail(::access(QFile::encodeName(file).constData(), R_OK) != 0 ? errno : 0, file);
        for (const QString& k : now.allKeys()) expected.insert(k, now.value(k));
    }
    for (const auto& [key, value] : values) expected.insert(Path(section, key), value);
    // A store that is a link (to a file kept elsewhere) stays one: the file it leads to is replaced.
    const QString target = ui::FileBehind(file);
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) return Fail(errno, file);
    RemoveDeadCopies(info);

    QByteArray old;
    // The copy replaces the file through its folder: a file made read-only must not be replaced (nobody
    // may write it: the superuser neither).
    if (info.exists()) {
        // The system's reason: a file on a read-only disk is told as such.
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0) return Fail(errno, file);
        if (!(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
            return Fail(EACCES, file);
    }
    if (info.exists()) {
        QFile f(target);
        if (!f.open(QIODevice::ReadOnly)) return Fail(errno, file);
        old = f.readAll();
        if (f.error() != QFile::NoError) return Fail(EIO, file);
    }
    ui::ScratchFile work;
    if (!work.MakeFolder(info.absolutePath(), info.fileName())) return Fail(errno, file);
    const QString name = QDir(work.Path()).filePath(info.fileName());
    {
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return Fail(errno, file);
        int err = WriteAll(fd, old);
        // The store keeps the rights it has; a new one is its owner's only.
        struct stat st {};
        if (err == 0 && info.exists() && ::stat(QFile::encodeName(target).constData(), &st) == 0 &&
            ::fchmod(fd, st.st_mode & 07777) != 0)
            err = errno;
        ::close(fd);
        if (err != 0) return Fail(err, file);
    }
    // What the store would hold at most: every value written out escaped, beside what is there.
    qint64 needed = old.size() + 4096;
    for (const auto& [key, value] : values) needed += 8 * (section.size() + key.size() + value.size() + 4);
    {
        QSettings edit(name, QSettings::IniFormat);
        for (const auto& [key, value] : values) edit.setValue(Path(section, key), value);
        edit.sync();
        if (edit.status() != QSettings::NoError) return Fail(WhyNotWritten(work.Path(), needed), file);
    }
    {
        const QSettings check(name, QSettings::IniFormat);
        if (check.status() != QSettings::NoError) return Fail(WhyNotWritten(work.Path(), needed), file);
        QMap<QString, QVariant> stored;
        for (const QString& k : check.allKeys()) stored.insert(k, check.value(k));
        if (stored != expected) return Fail(WhyNotWritten(work.Path(), needed), file);
    }
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno, file);
    const bool synced = ::fsync(fd) == 0;
    const int syncErr = errno;
    ::close(fd);
    if (!synced) return Fail(syncErr, file);
    if (::rename(native.constData(), QFile::encodeName(target).constData()) != 0) return Fail(errno, file);
    return true;
}

QString StoreFile(const QString& app) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app)
        .fileName();
}

void RemoveKilledSaves(const QString& app) {
    RemoveDeadCopies(QFileInfo(ui::FileBehind(StoreFile(app))));
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    s.remove(key.isEmpty() ? section : Path(section, key));
    s.sync();
}

}  // namespace registry
