#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QUuid>
#include <functional>
#include <map>

#include "ProgramTest.h"
#include "excel/Workbook.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "support/Child.h"
#include "support/FolderContents.h"
#include "support/Widgets.h"
#include "ui/Leftover.h"
#include "ui/ScratchFile.h"

using testsupport::EndHolder;
using testsupport::FolderContents;
using testsupport::Made;
using testsupport::TempDirVar;
using testsupport::requireChild;

namespace {

Made MakeScratch(const QString& folder, const QString& kind, bool asFolder, bool alive) {
    return testsupport::MadeInChild(
        [&] {
            // Held to the child's end: its own end would remove the file.
            auto* made = new ui::ScratchFile;
            const bool ok = asFolder ? made->MakeFolder(folder, kind) : made->MakeFile(folder, kind);
            if (!ok) return QString();
            // A part the export library had not yet removed when it was killed.
            if (asFolder) QFile(made->Path() + "/tmp.Xq3ZpL0aBc").open(QIODevice::WriteOnly);
            return made->Path();
        },
        alive);
}

// What a parts folder's maker killed after it made the folder, and before the folder's own lock file held
// its record, leaves: the record it made beside the folder before the folder, and the folder (with the
// lock file made but still empty, when withLock).
QString LeaveUnfinishedFolder(const QString& where, bool withLock) {
    return testsupport::MadeInChild(
               [&] {
                   const QString name =
                       where + "/.xlsx-" + QUuid::createUuid().toString(QUuid::Id128) + ".parts";
                   const QByteArray beside = QFile::encodeName(ui::detail::LockBeside(name));
                   const int fd = ::open(beside.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                   if (fd < 0 || ui::detail::TryLock(fd) != 0 ||
                       !ui::detail::WriteScratchRecord(fd, nullptr) ||
                       ::mkdir(QFile::encodeName(name).constData(), 0700) != 0)
                       return QString();
                   if (withLock && !QFile(name + "/lock").open(QIODevice::WriteOnly)) return QString();
                   return name;
               },
               false)
        .path;
}

void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Files a user could have made with names like the program's scratch: none of them is the program's.
void PutLookAlikes(const QString& folder) {
    const QString hex = "0123456789abcdef0123456789abcdef";
    Put(folder + "/.xlsx-1234.tmp", "notes\n");
    Put(folder + "/.xlsx-0001.tmp", "first\n");
    Put(folder + "/.xlsx-notes.tmp", "more notes\n");
    Put(folder + "/.printout-draft.tmp", "draft\n");
    Put(folder + "/.printout-a.tmp", "a\n");
    Put(folder + "/.xlsx-" + hex.toUpper() + ".tmp", "upper case\n");
    Put(folder + "/.xlsx-" + hex + "0.tmp", "33 digits\n");
    Put(folder + "/.xlsx-pics.parts/lock", "");
    Put(folder + "/.xlsx-pics.parts/pic.png", "\x89PNG");
    Put(folder + "/.xlsx-old.parts/lock", "");
    Put(folder + "/.xlsx-old.parts/a.txt", "old");
    // A name the program could give, holding what it never puts there.
    Put(folder + "/.xlsx-" + hex + ".parts/lock", "");
    Put(folder + "/.xlsx-" + hex + ".parts/photo.jpg", "jpeg");
    // The program makes no parts folder for a printout.
    Put(folder + "/.printout-" + hex + ".parts/lock", "");
    // Names exactly of the program's forms, and what its writers put there, but without the lock file
    // holding the program's record: nothing proves them the program's.
    const QString other = "fedcba9876543210fedcba9876543210";
    Put(folder + "/.xlsx-" + other + ".tmp", "a workbook of the user's\n");
    Put(folder + "/.printout-" + other + ".tmp", "a printout of the user's\n");
    Put(folder + "/.xlsx-" + other + ".lock", "not a record\n");
    Put(folder + "/.xlsx-" + other + ".parts/tmp.Ab3dE5fG7h", "parts\n");
    Put(folder + "/.xlsx-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.parts/lock", "");
    Put(folder + "/.xlsx-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.parts/tmp.Cd4eF6gH8i", "parts\n");
    ASSERT_TRUE(QDir().mkpath(folder + "/.xlsx-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.parts"));
    // Two hours old, unlocked: age proves nothing.
    const QByteArray old = QFile::encodeName(folder + "/.xlsx-old.parts");
    const struct timeval ago[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimes(old.constData(), ago), 0);
    ASSERT_EQ(::utimes(QFile::encodeName(folder + "/.xlsx-old.parts/lock").constData(), ago), 0);
}

}  // namespace

// Beside users' files named like the program's scratch, the export folder and the temporary folder hold
// scratch the program made: some left by a writer that was killed, some still held by a running one. An
// export, a printout to a file and a program start each clear the dead scratch from the folders they
// sweep, and nothing else: every user file stays byte for byte, and what a live writer holds stays.
TEST_F(ProgramTest, OnlyTheProgramsOwnDeadScratchIsRemoved) {
    const QString exports = folder.Path("exports"), temp = folder.Path("tmp");
    ASSERT_TRUE(QDir().mkpath(exports) && QDir().mkpath(temp));
    TempDirVar tmpdir(temp);
    PutLookAlikes(exports);
    PutLookAlikes(temp);

    struct Scratch {
        const char* kind;
        bool asFolder;
    };
    const Scratch kinds[] = {{"xlsx", false}, {"xlsx", true}, {"printout", false}};
    // Live scratch in both folders for the whole test.
    std::vector<Made> live;
    for (const QString& where : {exports, temp})
        for (const Scratch& s : kinds) {
            live.push_back(MakeScratch(where, s.kind, s.asFolder, true));
            ASSERT_TRUE(QFileInfo::exists(live.back().path)) << live.back().path.toStdString();
        }
    struct Ender {
        std::vector<Made>& made;
        ~Ender() {
            for (const Made& m : made) EndHolder(m.holder);
        }
    } ender{live};
    const auto userFilesInExports = FolderContents(exports), userFilesInTemp = FolderContents(temp);

    struct Caller {
        const char* what;
        QStringList sweeps;
        std::function<void()> run;
    };
    const Caller callers[] = {
        {"an export",
         {exports, temp},
         [&] {
             excel::Workbook book;
             book.SetText(0, 0, "考勤");
             QString error;
             ASSERT_TRUE(book.Save(exports + "/out.xlsx", &error)) << error.toStdString();
             ASSERT_TRUE(QFile::remove(exports + "/out.xlsx"));
         }},
        {"a printout to a file",
         {exports},
         [&] {
             const auto pdf = olvaster::OpenPdfFile(exports + "/out.pdf", olvaster::PrinterRequest{});
             pdf->StartDoc(1, 0, 0);
             pdf->Print("考勤");
             pdf->EndDoc();
             ASSERT_TRUE(QFile::remove(exports + "/out.pdf"));
         }},
        {"the program's start",
         {temp},
         [&] {
             Start([](QWidget* w) { requireChild<QPushButton>(w, "cmdCancel")->click(); });
             EXPECT_EQ(boxes.Count(), 0);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.what);
        QStringList dead;
        for (const QString& where : c.sweeps) {
            for (const Scratch& s : kinds) {
                dead << MakeScratch(where, s.kind, s.asFolder, false).path;
                ASSERT_TRUE(QFileInfo::exists(dead.back())) << dead.back().toStdString();
            }
            for (const bool withLock : {false, true}) {
                dead << LeaveUnfinishedFolder(where, withLock);
                ASSERT_TRUE(QFileInfo(dead.back()).isDir()) << dead.back().toStdString();
            }
        }
        c.run();
        for (const QString& d : dead) EXPECT_FALSE(QFileInfo::exists(d)) << d.toStdString();
        for (const Made& m : live) EXPECT_TRUE(QFileInfo::exists(m.path)) << m.path.toStdString();
        EXPECT_EQ(FolderContents(exports), userFilesInExports);
        EXPECT_EQ(FolderContents(temp), userFilesInTemp);
    }
}
