#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <functional>

#include "ini/Ini.h"
#include "support/SettingsLock.h"
#include "support/TestFolder.h"
#include "support/Child.h"

namespace {

using testsupport::FileBytes;
using testsupport::InChild;

QByteArray Gbk(const QString& text) {
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// What the folder holds besides the settings file and its lock (a write's file left behind).
QStringList Leftovers(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll("ZUZA.ini");
    names.removeAll("ZUZA.ini.lock");
    return names;
}

TEST(Ini, ReadsLikeTheWindowsProfileFunctions) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile(
        "File/a.ini",
        "; comment\r\n[QuelvixSet]\r\nPORTCOM = 2 \r\nBaudRateIndex=x3\r\nportcom=9\r\nNAME=a,b;c\r\n"
        "QUOTED=\"  padded  \"\r\nEMPTY=\r\n[Other]\r\nPORTCOM=7\r\n");
    const QString f = folder.Path("File/a.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"QUELVIXSET", "portcom", "2"},          // case ignored, first match wins, blanks trimmed
        {"quelvixset", "NAME", "a,b;c"},         // taken raw
        {"QUELVIXSET", "QUOTED", "  padded  "},  // surrounding quotes dropped
        {"QUELVIXSET", "EMPTY", ""},
        {"QUELVIXSET", "MISSING", "dflt"},
        {"NOSECTION", "PORTCOM", "dflt"},
        {"Other", "PORTCOM", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini::ReadString(f, c.section, c.key, QStringLiteral("dflt")), QString::fromUtf8(c.expected))
            << c.key;
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "PORTCOM", -1), 2);
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "BAUDRATEINDEX", -1), 0);  // not a number
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "EMPTY", -1), 0);
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "MISSING", -1), -1);
    EXPECT_EQ(ini::ReadString(folder.Path("File/none.ini"), "A", "B", QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini::Sections(f), (QStringList{"QuelvixSet", "Other"}));
    EXPECT_TRUE(ini::HasSection(f, "other"));
}

TEST(Ini, WritingKeepsTheRestOfTheFile) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile("File/b.ini", "; keep me\r\n[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n");
    const QString f = folder.Path("File/b.ini");
    ASSERT_TRUE(ini::WriteString(f, "a", "x", "10"));
    ASSERT_TRUE(ini::WriteString(f, "A", "Z", "中文"));
    ASSERT_TRUE(ini::WriteString(f, "C", "W", "new"));
    EXPECT_EQ(FileBytes(f),
              QByteArray("; keep me\r\n[A]\r\nX=10\r\nZ=中文\r\n\r\n[B]\r\nY=2\r\n[C]\r\nW=new\r\n"));
    ASSERT_TRUE(ini::DeleteKey(f, "A", "X"));
    ASSERT_TRUE(ini::DeleteSection(f, "b"));
    EXPECT_EQ(ini::Keys(f, "A"), QStringList{"Z"});
    EXPECT_FALSE(ini::HasSection(f, "B"));
    EXPECT_FALSE(ini::WriteString(folder.Path("no/such/folder/c.ini"), "A", "B", "C"));
}

TEST(Ini, AddingASectionLeavesEveryExistingByteAlone) {
    testsupport::TempProgramFolder folder;
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray added;  // what must follow the old bytes
    } cases[] = {
        // Line breaks of the file's own kind; a last line without a break gets one first.
        {"crlf.ini", "[A]\r\nX=1\r\n", "[New]\r\nK=考勤\r\nL=a,b\r\n"},
        {"lf.ini", "[A]\nX=1", "\n[New]\nK=考勤\nL=a,b\n"},
        // A GBK file ("NAME=考勤") gets its new text in GBK as well.
        {"gbk.ini", "[A]\r\nNAME=\xBF\xBC\xC7\xDA\r\n", "[New]\r\nK=\xBF\xBC\xC7\xDA\r\nL=a,b\r\n"},
    };
    for (const Case& c : cases) {
        folder.WriteFile(QStringLiteral("File/") + c.name, c.before);
        const QString f = folder.Path(QStringLiteral("File/") + c.name);
        ASSERT_TRUE(ini::AddSection(f, "New", {{"K", "考勤"}, {"L", "a,b"}})) << c.name;
        EXPECT_EQ(FileBytes(f), c.before + c.added) << c.name;
        EXPECT_EQ(ini::ReadString(f, "new", "k"), QStringLiteral("考勤")) << c.name;
        // A section that is there, whatever its case, stays as it is.
        ASSERT_TRUE(ini::AddSection(f, "NEW", {{"K", "other"}}));
        ASSERT_TRUE(ini::AddSection(f, "a", {{"X", "2"}}));
        EXPECT_EQ(FileBytes(f), c.before + c.added) << c.name;
    }
    const QString missing = folder.Path("File/missing.ini");
    ASSERT_TRUE(ini::AddSection(missing, "S", {{"K", "1"}}));
    EXPECT_EQ(FileBytes(missing), QByteArray("[S]\r\nK=1\r\n"));
    EXPECT_FALSE(ini::AddSection(folder.Path("no/such/folder/c.ini"), "S", {{"K", "1"}}));
}

struct Expected {
    const char* section;
    const char* key;
    QString text;
};

// Settings files as the old system (GBK throughout), this program (UTF-8) and hand edits (both) leave them:
// each reads right, keeps every byte through a write of an unrelated key, and a changed value is stored in
// the file's own encoding.
TEST(Ini, EveryEncodingReadsRightAndKeepsItsBytesThroughWrites) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    const QByteArray crlf = "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<Expected> expected;
        bool gbk;  // the encoding a changed value gets
    } cases[] = {
        // Short GBK texts that are valid UTF-8 of other scripts (路 "·", 忙 "æ", 学习 "ѧϰ", 页 "ҳ") beside
        // ones that are not.
        {"gbk",
         "[PRINT]" + crlf + "TITLE=" + Gbk("路") + crlf + "NOTE=" + Gbk("学习") + crlf + "PAGE=" + Gbk("页") +
             crlf + "PFontName=" + Gbk("宋体") + crlf + "[USER]" + crlf + "STATE=" + Gbk("忙") + crlf +
             "NAME=" + Gbk("考勤") + crlf,
         {{"PRINT", "TITLE", "路"},
          {"PRINT", "NOTE", "学习"},
          {"PRINT", "PAGE", "页"},
          {"PRINT", "PFontName", "宋体"},
          {"USER", "STATE", "忙"},
          {"USER", "NAME", "考勤"}},
         true},
        // A GBK file whose every text happens to be valid UTF-8.
        {"gbk, every text valid UTF-8",
         "[PRINT]\nTITLE=" + Gbk("路") + "\nNOTE=" + Gbk("学习") + "\nSTATE=" + Gbk("忙") + "\n",
         {{"PRINT", "TITLE", "路"}, {"PRINT", "NOTE", "学习"}, {"PRINT", "STATE", "忙"}},
         true},
        // UTF-8, including texts that would be common GBK ("设置") and punctuation.
        {"utf-8",
         "[COMPANY]" + crlf + "NAME=" + Utf8("华东考勤中心") + crlf + "BOSS=" + Utf8("张·三") + crlf +
             "[PRINT]" + crlf + "TITLE=" + Utf8("设置") + crlf + "ROAD=" + Utf8("路") + crlf,
         {{"COMPANY", "NAME", "华东考勤中心"},
          {"COMPANY", "BOSS", "张·三"},
          {"PRINT", "TITLE", "设置"},
          {"PRINT", "ROAD", "路"}},
         false},
        // The old system's GBK lines and UTF-8 lines typed in an editor, in one file.
        {"mixed",
         "[COMPANY]" + crlf + "NAME=" + Utf8("华东考勤中心") + crlf + "[PRINT]" + crlf +
             "TITLE=" + Gbk("考勤") + crlf + "ROAD=" + Gbk("路") + crlf + "NOTE=" + Gbk("学习") + crlf +
             "MENU=" + Utf8("设置") + crlf + "[USER]" + crlf + "NOTE=" + Utf8("备注") + crlf +
             "STATE=" + Gbk("忙") + crlf,
         {{"COMPANY", "NAME", "华东考勤中心"},
          {"PRINT", "TITLE", "考勤"},
          {"PRINT", "ROAD", "路"},
          {"PRINT", "NOTE", "学习"},
          {"PRINT", "MENU", "设置"},
          {"USER", "NOTE", "备注"},
          {"USER", "STATE", "忙"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("File/ZUZA.ini", c.bytes);
        const auto expectTexts = [&] {
            for (const Expected& e : c.expected)
                EXPECT_EQ(ini::ReadString(f, e.section, e.key), e.text) << e.key;
        };
        expectTexts();
        ASSERT_TRUE(ini::WriteString(f, "DATABASE", "PASSWORD", "k1")) << ini::LastError().toStdString();
        const QByteArray newline = c.bytes.contains(crlf) ? crlf : QByteArray("\n");
        EXPECT_EQ(FileBytes(f), c.bytes + "[DATABASE]" + newline + "PASSWORD=k1" + newline);
        expectTexts();

        // A changed value in the file's encoding; every other line byte for byte.
        ASSERT_TRUE(ini::WriteString(f, "PRINT", "TITLE", "月度考勤报表"));
        const QByteArray line = "TITLE=" + (c.gbk ? Gbk("月度考勤报表") : Utf8("月度考勤报表"));
        EXPECT_TRUE(FileBytes(f).contains(line + newline));
        EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), "月度考勤报表");
        for (const Expected& e : c.expected)
            if (QString(e.key) != "TITLE") {
                EXPECT_EQ(ini::ReadString(f, e.section, e.key), e.text) << e.key;
            }
        EXPECT_EQ(ini::ReadString(f, "DATABASE", "PASSWORD"), "k1");
        QByteArray rest = FileBytes(f);
        rest.replace(line, QByteArray());
        QByteArray before = c.bytes + "[DATABASE]" + newline + "PASSWORD=k1" + newline;
        before.remove(before.indexOf("TITLE="),
                      before.indexOf(newline, before.indexOf("TITLE=")) - before.indexOf("TITLE="));
        EXPECT_EQ(rest, before);
    }
}

// Whatever text is written reads back as written, in a new file and in a GBK one, including texts that
// would read as something else in the file's first choice of encoding.
TEST(Ini, EveryValueReadsBackAsWritten) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    const QString values[] = {"Café", "ѧϰ", "·", "路", "学习", "设置", "𠀀字", "考勤 a,b;c"};
    for (const QByteArray& start : {QByteArray(), "[A]\r\nNAME=" + Gbk("考勤") + "\r\n"}) {
        for (const QString& v : values) {
            SCOPED_TRACE(v.toStdString());
            QFile::remove(f);
            if (!start.isEmpty()) folder.WriteFile("File/ZUZA.ini", start);
            ASSERT_TRUE(ini::WriteString(f, "S", "V", v)) << ini::LastError().toStdString();
            EXPECT_EQ(ini::ReadString(f, "S", "V"), v);
            if (!start.isEmpty()) {
                EXPECT_EQ(ini::ReadString(f, "A", "NAME"), "考勤");
            }
        }
    }
}

// A write that fails half-way (a file-size limit, as a nearly full disk gives) changes nothing: the old file
// byte for byte, its keys readable, no file of the write left, the failure told.
TEST(Ini, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    QByteArray start =
        "[DATABASE]\r\nPASSWORD=" + QByteArray(64, 'a') + "\r\n[PRINT]\r\nTITLE=" + Gbk("考勤") + "\r\n";
    for (int i = 0; i < 100; ++i) start += "Col" + QByteArray::number(i) + "=0,1500,0\r\n";
    folder.WriteFile("File/ZUZA.ini", start);
    const QString big(3000, QChar(0x8003));  // twice as large as the limit allows
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"WriteString", [&] { return ini::WriteString(f, "PRINT", "Title", big); }},
        {"AddSection",
         [&] {
             return ini::AddSection(f, "Common9", {{"Title", big}, {"Size", "9"}});
         }},
        {"Save",
         [&] {
             ini::Changes c;
             c.Write("PRINT", "PrintWidth", "297");
             c.DeleteKey("PRINT", "Col1");
             c.Write("NEW", "K", big);
             return ini::Save(f, c);
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const QString told = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(start.size() + 10);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return write() ? QString("reported success") : ini::LastError();
        });
        EXPECT_EQ(told, QString("设置文件%1无法写入（文件超过了系统允许的大小），设置未保存。")
                            .arg(QFileInfo(f).canonicalFilePath()));
        EXPECT_EQ(FileBytes(f), start);
        EXPECT_EQ(ini::ReadString(f, "DATABASE", "PASSWORD"), QString(64, 'a'));
        EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), "考勤");
        EXPECT_EQ(Leftovers(folder.Path("File")), QStringList());
    }
}

// The same on a full small file system (needs the right to mount one; skipped without it).
TEST(Ini, AFullDiskLeavesTheFileAsItWas) {
    testsupport::TempProgramFolder folder;
    const QString dir = folder.Path("small");
    QDir().mkpath(dir);
    const QByteArray start = "[DATABASE]\r\nPASSWORD=" + QByteArray(64, 'b') + "\r\n";
    const QString report = InChild([&]() -> QString {
        if (::unshare(CLONE_NEWNS) != 0) return "skip";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0) return "skip";
        const QString f = dir + "/ZUZA.ini";
        QFile ini(f);
        if (!ini.open(QIODevice::WriteOnly) || ini.write(start) != start.size()) return "cannot write";
        ini.close();
        // Fill what is left.
        QFile filler(dir + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return "no filler";
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const bool ok = ini::WriteString(f, "PRINT", "Title", QString(2000, QChar(0x8003)));
        QStringList out{
            ok ? "reported success" : ini::LastError().replace(QFileInfo(f).canonicalFilePath(), "<file>"),
            FileBytes(f) == start ? "same" : "changed", ini::ReadString(f, "DATABASE", "PASSWORD"),
            Leftovers(dir).join(",")};
        return out.join("|");
    });
    if (report == "skip") GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(report,
              "设置文件<file>无法写入（磁盘空间不足），设置未保存。|same|" + QString(64, 'b') + "|filler");
}

// Two workstations saving at once keep each other's keys.
TEST(Ini, TwoProcessesWritingAtOnceKeepEveryKey) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    folder.WriteFile("File/ZUZA.ini",
                     "[DATABASE]\r\nPASSWORD=key\r\n[PRINT]\r\nTITLE=" + Gbk("考勤") + "\r\n");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            char x;
            if (::read(go[0], &x, 1) != 1) ::_exit(2);
            for (int i = 0; i < 200; ++i)
                if (!ini::WriteString(f, "KEYS", QString("P%1K%2").arg(c).arg(i),
                                      QString("值%1-%2").arg(c).arg(i)))
                    ::_exit(1);
            ::_exit(0);
        }
    }
    ASSERT_EQ(::write(go[1], "ab", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(ini::Keys(f, "KEYS").size(), 400);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(ini::ReadString(f, "KEYS", QString("P%1K%2").arg(c).arg(i)),
                      QString("值%1-%2").arg(c).arg(i));
    EXPECT_EQ(ini::ReadString(f, "DATABASE", "PASSWORD"), "key");
    EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), "考勤");
    EXPECT_EQ(Leftovers(folder.Path("File")), QStringList());
}

// A lock that cannot be had ends the write with a clear failure after the wait, never a hang; the file stays.
TEST(Ini, ALockThatCannotBeHadFailsClearly) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    const QByteArray start = "[DATABASE]\r\nPASSWORD=key\r\n";
    folder.WriteFile("File/ZUZA.ini", start);

    // Another writer holds it.
    testsupport::SettingsLockHeld held(f, std::chrono::milliseconds(300));
    ASSERT_TRUE(held.Held());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ini::WriteString(f, "PRINT", "TITLE", "x"));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_EQ(ini::LastError(), QString("设置文件%1正被其他工作站保存，设置未保存，请稍后再试。")
                                    .arg(QFileInfo(f).canonicalFilePath()));
    EXPECT_EQ(FileBytes(f), start);
    held.Release();
    EXPECT_TRUE(ini::WriteString(f, "PRINT", "TITLE", "x"));
    EXPECT_EQ(ini::LastError(), "");
    EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), "x");

    // The lock's place is taken by a folder.
    const QString other = folder.Path("Pic/ZUZA.ini");
    folder.WriteFile("Pic/ZUZA.ini", start);
    QDir().mkpath(other + ".lock");
    EXPECT_FALSE(ini::WriteString(other, "PRINT", "TITLE", "x"));
    EXPECT_TRUE(ini::LastError().endsWith("，设置未保存。")) << ini::LastError().toStdString();
    EXPECT_EQ(FileBytes(other), start);
    // Changes that change nothing need no lock.
    EXPECT_TRUE(ini::WriteString(other, "database", "password", "key"));
    EXPECT_TRUE(ini::DeleteKey(other, "PRINT", "TITLE"));
    EXPECT_EQ(FileBytes(other), start);

    // A folder the user may not write in (the owner's rights do not stop the superuser).
    if (::geteuid() != 0) {
        const QString ro = folder.Path("Data/ZUZA.ini");
        folder.WriteFile("Data/ZUZA.ini", start);
        ::chmod(QFile::encodeName(folder.Path("Data")).constData(), 0555);
        EXPECT_FALSE(ini::WriteString(ro, "PRINT", "TITLE", "x"));
        EXPECT_EQ(ini::LastError(), QString("设置文件%1无法写入（没有写入权限），设置未保存。")
                                        .arg(QFileInfo(ro).canonicalFilePath()));
        ::chmod(QFile::encodeName(folder.Path("Data")).constData(), 0755);
        EXPECT_EQ(FileBytes(ro), start);
    }
}

// A replaced file keeps the rights of the one it replaces (it holds the database key).
TEST(Ini, TheNewFileKeepsTheOldOnesRights) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    folder.WriteFile("File/ZUZA.ini", "[DATABASE]\r\nPASSWORD=key\r\n");
    ::chmod(QFile::encodeName(f).constData(), 0640);
    ASSERT_TRUE(ini::WriteString(f, "PRINT", "TITLE", "x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Through a link: the file it leads to is replaced, the link stays.
    const QString link = folder.Path("Pic/ZUZA.ini");
    ASSERT_TRUE(QFile::link(f, link));
    ASSERT_TRUE(ini::WriteString(link, "PRINT", "TITLE", "y"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), "y");
}

// A file made read-only (its folder writable) is refused by every kind of write, as a write into it would
// be, and stays as it was, rights included; a write that changes nothing still succeeds.
TEST(Ini, AReadOnlyFileIsNotReplacedThroughItsFolder) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.IniPath();
    const QByteArray start = "[DATABASE]\r\nPASSWORD=key\r\n[PRINT]\r\nTITLE=t\r\n";
    folder.WriteFile("File/ZUZA.ini", start);
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0);
    const QString told =
        QString("设置文件%1无法写入（没有写入权限），设置未保存。").arg(QFileInfo(f).canonicalFilePath());
    const struct {
        const char* name;
        std::function<bool()> write;
    } cases[] = {
        {"WriteString", [&] { return ini::WriteString(f, "PRINT", "TITLE", "x"); }},
        {"DeleteKey", [&] { return ini::DeleteKey(f, "PRINT", "TITLE"); }},
        {"DeleteSection", [&] { return ini::DeleteSection(f, "PRINT"); }},
        {"AddSection",
         [&] {
             return ini::AddSection(f, "Common1", {{"Title", "0,0,表"}});
         }},
        {"Save",
         [&] {
             ini::Changes c;
             c.Write("PRINT", "SIZE", "9");
             c.AddSection("Table1", {{"PrintColHeader", "1"}});
             return ini::Save(f, c);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(ini::LastError(), told);
        EXPECT_EQ(FileBytes(f), start);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
    // Nothing is left behind, not even a lock that would keep the file's read-only rights.
    EXPECT_EQ(QDir(folder.Path("File")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"ZUZA.ini"});
    EXPECT_TRUE(ini::WriteString(f, "PRINT", "TITLE", "t"));
}

}  // namespace
