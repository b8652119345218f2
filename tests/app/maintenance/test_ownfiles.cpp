// Nothing the user chooses to write lands on the program's own files: the database, its journal and the
// settings file that holds its key, by name, through a link, or under a second name of the file.
#include <sys/mount.h>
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
#include "excel/Workbook.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmHol.h"
#include "registry/Registry.h"
#include "shell/frmBak.h"
#include "support/Child.h"
#include "support/FolderContents.h"
#include "support/ModalDriver.h"
#include "support/SettingsStore.h"
#include "support/SmallDisk.h"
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

    // Before the program opens the database, which learns the store's place then.
    testsupport::TempSettingsStore store;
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

// Other names of the program's own files: the journal's and the write-ahead log's names through a bind
// mount of Data/ (no such file is there while nothing is written: only the folder tells them), the
// settings file and the database in another case (a file system that ignores case takes them for the same
// files, and one through a driver may give each spelling of a folder its own number), and the user's own
// settings store. The workbook export and the printout to a file each refuse every one naming the chosen
// file; every file of the program folder and the store stays byte for byte, and the database still opens
// and is not turned to a write-ahead log.
TEST_F(OwnFilesTest, OtherNamesOfTheProgramsFilesAreRefusedToo) {
    ASSERT_TRUE(registry::SaveSettings(kProfileStoreApp, "Setting", {{"OwnName", "远大公司"}}));
    const QString storeFile = registry::StoreFile(kProfileStoreApp);
    const QString storeFolder = QFileInfo(storeFile).absolutePath();
    // The first export and printout as they go through: the printout numbers its layout once.
    Export(folder.Path("exports/holidays.xlsx"));
    Print(folder.Path("exports/holidays.pdf"));
    ASSERT_EQ(Prompts(), QStringList{});
    // A folder of the user's whose name differs from Data/ only in case (one and the same folder where
    // case is ignored).
    ASSERT_TRUE(QDir().mkpath(folder.Path("data")) && QDir().mkpath(folder.Path("bind")));
    const QString db = folder.DbPath(), ini = folder.IniPath(), bind = folder.Path("bind");

    enum How { TheSameFile, OtherCase, ByName };
    struct Target {
        const char* what;
        QString chosen;
        QString own;
        QString kind;
        How how;
        bool throughBind;
    };
    const Target targets[] = {
        {"the journal's name through a bind mount", bind + "/Pelkam.mdb-journal", db + "-journal",
         "本系统数据库的日志文件", TheSameFile, true},
        {"the write-ahead log's name through a bind mount", bind + "/Pelkam.mdb-wal", db + "-wal",
         "本系统数据库的日志文件", TheSameFile, true},
        {"the settings file in small letters", folder.Path("File/zuza.ini"), ini, "本系统的设置文件",
         OtherCase, false},
        {"the database with its folder in small letters", folder.Path("data/PELKAM.MDB"), db,
         "本系统的数据库文件", OtherCase, false},
        {"the user's own settings store", storeFile, storeFile, "本系统的用户设置文件", ByName, false},
    };
    const auto refusal = [](const Target& t) {
        switch (t.how) {
            case ByName:
                return QStringLiteral("%1是%2，不能写入，请另选文件名。").arg(t.chosen, t.kind);
            case OtherCase:
                return QStringLiteral("%1与%2%3只是大小写不同，不能写入，请另选文件名。")
                    .arg(t.chosen, t.kind, t.own);
            case TheSameFile:
                break;
        }
        return QStringLiteral("%1与%2%3是同一个文件，不能写入，请另选文件名。").arg(t.chosen, t.kind, t.own);
    };
    bool noBind = false;
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        const auto before = FolderContents(folder.Root());
        const auto storeBefore = FolderContents(storeFolder);
        if (t.throughBind) {
            // Only a child with mounts of its own sees the bind mount: it writes as the export and the
            // printout write.
            const QString told = testsupport::InChild([&]() -> QString {
                const QByteArray from = QFile::encodeName(folder.Path("Data")), to = QFile::encodeName(bind);
                if (!testsupport::OwnMounts() ||
                    ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
                    return "skip";
                excel::Workbook book;
                book.SetText(0, 0, "元旦");
                QString error;
                QStringList out{book.Save(t.chosen, &error) ? QStringLiteral("exported") : error};
                try {
                    const auto pdf = olvaster::OpenPdfFile(t.chosen, olvaster::PrinterRequest{});
                    pdf->StartDoc(1, 0, 0);
                    pdf->Print("元旦");
                    pdf->EndDoc();
                    out << "printed";
                } catch (const std::exception& e) {
                    out << QString::fromStdString(e.what());
                }
                return out.join('|');
            });
            if (told == "skip") {
                noBind = true;
                continue;
            }
            EXPECT_EQ(told, refusal(t) + "|" + refusal(t));
        } else {
            for (const bool exporting : {true, false}) {
                boxes.Clear();
                if (exporting)
                    Export(t.chosen);
                else
                    Print(t.chosen);
                ASSERT_FALSE(Prompts().isEmpty());
                EXPECT_EQ(Prompts().last(), (exporting ? QStringLiteral("导出文件未成功！\r\n\r\n")
                                                       : QStringLiteral("抱歉!打印未成功\n\n")) +
                                                refusal(t));
            }
        }
        EXPECT_EQ(FolderContents(folder.Root()), before);
        EXPECT_EQ(FolderContents(storeFolder), storeBefore);
        {
            ado::Connection other;
            other.Open(db, testsupport::TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs,
                       ado::Connection::Mark::None);
            EXPECT_EQ(Holidays(other), (QStringList{"元旦", "国庆节"}));
            EXPECT_EQ(Column(other, "PRAGMA journal_mode"), QStringList{"delete"});
        }
        EXPECT_EQ(Holidays(*gConn), (QStringList{"元旦", "国庆节"}));
    }
    EXPECT_EQ(registry::GetSetting(kProfileStoreApp, "Setting", "OwnName"), "远大公司");
    EXPECT_EQ(ended, 0);
    if (noBind) GTEST_SKIP() << "the rows through a bind mount: no bind mount can be made here";
}

}  // namespace
