#include <gtest/gtest.h>

#include <QFile>

#include "ini/Ini.h"
#include "support/TestFolder.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(Ini, ReadsLikeTheWindowsProfileFunctions) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile("File/a.ini",
                     "; comment\r\n[QuelvixSet]\r\nPORTCOM = 2 \r\nBaudRateIndex=x3\r\nportcom=9\r\nNAME=a,b;c\r\n"
                     "QUOTED=\"  padded  \"\r\nEMPTY=\r\n[Other]\r\nPORTCOM=7\r\n");
    const QString f = folder.Path("File/a.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"QUELVIXSET", "portcom", "2"},        // case ignored, first match wins, blanks trimmed
        {"quelvixset", "NAME", "a,b;c"},       // taken raw
        {"QUELVIXSET", "QUOTED", "  padded  "},  // surrounding quotes dropped
        {"QUELVIXSET", "EMPTY", ""},
        {"QUELVIXSET", "MISSING", "dflt"},
        {"NOSECTION", "PORTCOM", "dflt"},
        {"Other", "PORTCOM", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini::ReadString(f, c.section, c.key, QStringLiteral("dflt")), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "PORTCOM", -1), 2);
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "BAUDRATEINDEX", -1), 0);  // not a number
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "EMPTY", -1), 0);
    EXPECT_EQ(ini::ReadInt(f, "QUELVIXSET", "MISSING", -1), -1);
    EXPECT_EQ(ini::ReadString(folder.Path("File/none.ini"), "A", "B", QStringLiteral("d")), QStringLiteral("d"));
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
    EXPECT_EQ(ReadAll(f), QByteArray("; keep me\r\n[A]\r\nX=10\r\nZ=中文\r\n\r\n[B]\r\nY=2\r\n[C]\r\nW=new\r\n"));
    ASSERT_TRUE(ini::DeleteKey(f, "A", "X"));
    ASSERT_TRUE(ini::DeleteSection(f, "b"));
    EXPECT_EQ(ini::Keys(f, "A"), QStringList{"Z"});
    EXPECT_FALSE(ini::HasSection(f, "B"));
    EXPECT_FALSE(ini::WriteString(folder.Path("no/such/folder/c.ini"), "A", "B", "C"));
}

TEST(Ini, ReadsGbkFiles) {
    testsupport::TempProgramFolder folder;
    // "[A]\r\nNAME=考勤\r\n" in GBK.
    folder.WriteFile("File/g.ini", QByteArray("[A]\r\nNAME=\xBF\xBC\xC7\xDA\r\n"));
    EXPECT_EQ(ini::ReadString(folder.Path("File/g.ini"), "A", "NAME"), QStringLiteral("考勤"));
}

// A file kept in UTF-8 whose one value was typed in an editor that saves GBK: every line keeps its text,
// also after the program writes another key.
TEST(Ini, MixedEncodingFileKeepsEverySectionThroughAWrite) {
    testsupport::TempProgramFolder folder;
    const QString f = folder.Path("File/ZUZA.ini");
    folder.WriteFile("File/ZUZA.ini", QByteArray("[COMPANY]\r\nNAME=") + QStringLiteral("华东考勤中心").toUtf8() +
                                          "\r\n[PRINT]\r\nTITLE=\xBF\xBC\xC7\xDA\r\n[USER]\r\nNOTE=" +
                                          QStringLiteral("备注").toUtf8() + "\r\n");
    const auto expectTexts = [&] {
        EXPECT_EQ(ini::ReadString(f, "COMPANY", "NAME"), QStringLiteral("华东考勤中心"));
        EXPECT_EQ(ini::ReadString(f, "PRINT", "TITLE"), QStringLiteral("考勤"));
        EXPECT_EQ(ini::ReadString(f, "USER", "NOTE"), QStringLiteral("备注"));
    };
    expectTexts();
    ASSERT_TRUE(ini::WriteString(f, "DATABASE", "PASSWORD", "x"));
    expectTexts();
    // Written back whole in UTF-8, so the next editor sees one encoding.
    EXPECT_TRUE(ReadAll(f).contains(QStringLiteral("TITLE=考勤").toUtf8()));
    EXPECT_EQ(ini::ReadString(f, "DATABASE", "PASSWORD"), "x");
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
        EXPECT_EQ(ReadAll(f), c.before + c.added) << c.name;
        EXPECT_EQ(ini::ReadString(f, "new", "k"), QStringLiteral("考勤")) << c.name;
        // A section that is there, whatever its case, stays as it is.
        ASSERT_TRUE(ini::AddSection(f, "NEW", {{"K", "other"}}));
        ASSERT_TRUE(ini::AddSection(f, "a", {{"X", "2"}}));
        EXPECT_EQ(ReadAll(f), c.before + c.added) << c.name;
    }
    const QString missing = folder.Path("File/missing.ini");
    ASSERT_TRUE(ini::AddSection(missing, "S", {{"K", "1"}}));
    EXPECT_EQ(ReadAll(missing), QByteArray("[S]\r\nK=1\r\n"));
    EXPECT_FALSE(ini::AddSection(folder.Path("no/such/folder/c.ini"), "S", {{"K", "1"}}));
}

}  // namespace

