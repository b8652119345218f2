// Nothing the user chooses to write lands on the program's own files: the database, its journal and the
// settings file that holds its key, by name, through a link, or under a second name of the file.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <functional>

#include "MaintTest.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmHol.h"
#include "shell/frmBak.h"
#include "support/FolderContents.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using namespace mainttest;
using testsupport::FolderContents;
using testsupport::requireChild;

namespace {

class OwnFilesTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().mkpath(folder.Path("exports")));
        gConn->Execute(
            "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values"
            "(1,'元旦','2024-01-01','2024-01-01'),(2,'国庆节','2024-10-01','2024-10-07')");
        olvaster::SetPrinterOpener(
            [this](const olvaster::PrinterRequest& r) { return olvaster::OpenPdfFile(printTo, r); });
        list = std::make_unique<frmHol>();
        list->resize(900, 500);
        list->show();
    }
    void TearDown() override {
        list.reset();
        olvaster::SetPrinterOpener({});
        ProgramFolderTest::TearDown();
    }

    // The list's workbook button, the name typed into its save dialog, and 是 to replacing a file there.
    void Export(const QString& path) {
        testsupport::ModalDriver user([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(path);
            // Queued: the dialog's own question whether to replace the file is the next window to answer.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        if (QFileInfo::exists(path))
            user.Then([](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr) << w->metaObject()->className();
                box->button(QMessageBox::Yes)->click();
            });
        testsupport::PressToolButton(list.get(), "BTN_EXCEL");
        EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    }
    void Print(const QString& path) {
        printTo = path;
        testsupport::PressToolButton(list.get(), "BTN_PRINT");
    }
    void Backup(const QString& path) {
        frmBak bak;
        requireChild<QLineEdit>(&bak, "txtPath")->setText(QFileInfo(path).absolutePath() + "/");
        requireChild<QLineEdit>(&bak, "txtFileName")->setText(QFileInfo(path).fileName());
        boxes.Answer(ui::vbOK);
        requireChild<QPushButton>(&bak, "cmdOK")->click();
    }

    QStringList Holidays(ado::Connection& conn) {
        return Column(conn, "select F_Name from T_Holiday order by F_ID");
    }

    std::unique_ptr<frmHol> list;
    QString printTo;
};

// A table over every writer of a file the user names (the workbook export, the printout to a file, the
// backup) and the program's own files, each by name, through a symbolic link and under a second name of
// it: each is refused with a message naming the chosen file and what it is, every file of the program
// folder stays byte for byte as it was, and the database still opens and holds its rows.
TEST_F(OwnFilesTest, NothingTheUserChoosesToWriteLandsOnTheDatabaseOrTheSettings) {
    // The first export and printout of the list as they go through: the printout numbers its layout in
    // the database once, before the files are taken as they are.
    Export(folder.Path("exports/holidays.xlsx"));
    Print(folder.Path("exports/holidays.pdf"));
    ASSERT_EQ(Prompts(), QStringList{});
    ASSERT_TRUE(QFileInfo(folder.Path("exports/holidays.xlsx")).size() > 0);
    ASSERT_TRUE(QFileInfo(folder.Path("exports/holidays.pdf")).size() > 0);

    enum How { ByName, Link, SecondName };
    struct Own {
        const char* what;
        QString path;
        QString kind;
        How how;
    };
    const QString db = folder.DbPath(), ini = folder.IniPath(), journal = folder.DbPath() + "-journal";
    const Own owns[] = {
        {"the database by name", db, "本系统的数据库文件", ByName},
        {"the database through a symbolic link", db, "本系统的数据库文件", Link},
        {"the database under a second name", db, "本系统的数据库文件", SecondName},
        {"the settings file by name", ini, "本系统的设置文件", ByName},
        {"the settings file through a symbolic link", ini, "本系统的设置文件", Link},
        {"the database's journal by name", journal, "本系统数据库的日志文件", ByName},
        {"the database's journal through a symbolic link", journal, "本系统数据库的日志文件", Link},
    };
    struct Writer {
        const char* what;
        const char* suffix;
        std::function<void(const QString&)> write;
        QString failed;  // what the message begins with
    };
    const Writer writers[] = {
        {"the workbook export", "xlsx", [&](const QString& p) { Export(p); }, "导出文件未成功！\r\n\r\n"},
        {"the printout to a file", "pdf", [&](const QString& p) { Print(p); }, "抱歉!打印未成功\n\n"},
        // The backup dialog adds ".BAK" to a name not ending so: only a link or second name can reach them.
        {"the backup", "bak", [&](const QString& p) { Backup(p); }, "备份未成功！"},
    };
    for (const Writer& w : writers)
        for (const Own& own : owns) {
            if (QString(w.suffix) == "bak" && own.how == ByName) continue;
            SCOPED_TRACE(std::string(w.what) + ", " + own.what);
            const QString chosen =
                own.how == ByName ? own.path : folder.Path(QStringLiteral("exports/chosen.%1").arg(w.suffix));
            if (own.how == Link) {
                ASSERT_TRUE(QFile::link(own.path, chosen));
            }
            if (own.how == SecondName) {
                ASSERT_EQ(::link(QFile::encodeName(own.path).constData(), QFile::encodeName(chosen).constData()),
                          0);
            }
            const auto before = FolderContents(folder.Root());
            boxes.Clear();

            w.write(chosen);

            const QString refused =
                own.how == ByName
                    ? QStringLiteral("%1是%2，不能写入，请另选文件名。").arg(chosen, own.kind)
                    : QStringLiteral("%1与%2%3是同一个文件，不能写入，请另选文件名。").arg(chosen, own.kind, own.path);
            ASSERT_FALSE(Prompts().isEmpty());
            EXPECT_EQ(Prompts().last(), w.failed + refused);
            EXPECT_EQ(FolderContents(folder.Root()), before);
            {
                ado::Connection other;
                other.Open(db, testsupport::TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs,
                           ado::Connection::Mark::None);
                EXPECT_EQ(Holidays(other), (QStringList{"元旦", "国庆节"}));
            }
            EXPECT_EQ(Holidays(*gConn), (QStringList{"元旦", "国庆节"}));
            if (own.how != ByName) {
                ASSERT_TRUE(QFile::remove(chosen));
            }
        }
    EXPECT_EQ(ended, 0);
}

}  // namespace
