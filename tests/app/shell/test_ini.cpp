/*
 * Checks the INI helpers against a real ZUZA.ini written into the test folder: numeric and string
 * reads, GBK-encoded content, writes that keep the rest of the file, file-existence checks, the
 * save-file dialog helper, and loading the communication settings into globals. Each test first
 * writes the file with Write and then reads it back through the functions under test. The fixture
 * supplies the folder and records message boxes in boxes instead of showing them. ToGbk produces
 * GBK bytes so that a file can hold text in that encoding.
 */
#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "ShellTest.h"
#include "shell/modPub.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {
// Converts UTF-8 text to GBK bytes with iconv. GBK needs at most two bytes for each character,
// while UTF-8 needs at least one, so a buffer of twice the input plus four bytes is more than
// enough.
QByteArray ToGbk(const QString& text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // outLeft is the part of the buffer iconv did not fill, so subtracting it trims the result to
    // the bytes written. Five Chinese characters give 10 bytes, which the GBK test asserts.
    out.resize(out.size() - static_cast<int>(outLeft));
    return out;
}
}  // namespace

// Write replaces File/ZUZA.ini under the test folder, and ini() is the path handed to the readers.
// ReadCommSettings takes no path, and its tests rely on it finding what Write put there.
class IniHelpers : public ShellTest {
protected:
    QString ini() const { return folder.IniPath(); }
    void Write(const QByteArray& content) const { folder.WriteFile("File/ZUZA.ini", content); }
};

// A value is read as its leading number, and anything else gives 0. For example, "12abc" gives 12,
// " 7.5" skips the blank and gives 7.5, and "1,5" stops at the comma and gives 1. A missing key,
// section or file also gives 0, and section and key names match in any case.
TEST_F(IniHelpers, ReadIniNumberTakesTheLeadingNumberAndZeroOtherwise) {
    Write("[QUELVIXSET]\r\nA=3\r\nB=12abc\r\nC=\r\nD= 7.5\r\nE=abc\r\nF=-2\r\nG=None\r\nH=1,5\r\n");
    struct Case {
        const char* section;
        const char* key;
        double value;
    } cases[] = {
        {"QUELVIXSET", "A", 3}, {"QUELVIXSET", "B", 12}, {"QUELVIXSET", "C", 0}, {"QUELVIXSET", "D", 7.5},
        {"QUELVIXSET", "E", 0}, {"QUELVIXSET", "F", -2}, {"QUELVIXSET", "G", 0}, {"QUELVIXSET", "H", 1},
        {"QUELVIXSET", "X", 0}, {"NOSECTION", "A", 0},   {"quelvixset", "a", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadIniNumber(c.section, c.key, ini()), c.value) << c.key;
    EXPECT_EQ(ReadIniNumber("QUELVIXSET", "A", folder.Path("File/missing.ini")), 0);
}

// Values come back raw, with commas, semicolons and quotes kept. The 300-character value is cut to
// 255 characters. A missing key or file gives an empty QString.
TEST_F(IniHelpers, ReadIniStringGivesRawValuesOrEmpty) {
    const QByteArray longValue(300, 'x');
    Write("[P]\r\nT=第一行, 第二项;\"引号\"\r\nL=" + longValue + "\r\n");
    EXPECT_EQ(ReadIniString("P", "T", ini()), QStringLiteral("第一行, 第二项;\"引号\""));
    EXPECT_EQ(ReadIniString("P", "missing", ini()), QString());  // not "None"
    EXPECT_EQ(ReadIniString("P", "L", ini()).size(), 255);
    EXPECT_EQ(ReadIniString("P", "T", folder.Path("File/none.ini")), QString());
}

TEST_F(IniHelpers, GbkFilesAreReadAndWritesKeepTheRest) {
    const QByteArray gbkTitle = ToGbk(QStringLiteral("考勤明细表"));
    // Asserting the byte count stops the test early if the conversion did not produce GBK.
    ASSERT_EQ(gbkTitle.size(), 10);
    Write("; comment\r\n[QUELVIXSET]\r\nPORTCOM=2\r\n[1Common]\r\nTitle=" + gbkTitle + "\r\n");
    EXPECT_EQ(ReadIniString("1Common", "Title", ini()), QStringLiteral("考勤明细表"));
    // One write goes into an existing section and one into a new section with a Chinese key and a
    // value holding a comma. The reads that follow show that both writes landed and that the older
    // values survived.
    ASSERT_TRUE(WriteIniString("QUELVIXSET", "BAUDRATEINDEX", "3", ini()));
    ASSERT_TRUE(WriteIniString("NEW", "名称", "值,带逗号", ini()));
    EXPECT_EQ(ReadIniNumber("QUELVIXSET", "PORTCOM", ini()), 2);
    EXPECT_EQ(ReadIniNumber("QUELVIXSET", "BAUDRATEINDEX", ini()), 3);
    EXPECT_EQ(ReadIniString("NEW", "名称", ini()), QStringLiteral("值,带逗号"));
    EXPECT_EQ(ReadIniString("1Common", "Title", ini()), QStringLiteral("考勤明细表"));
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comment line at the top must survive the writes.
    EXPECT_TRUE(f.readAll().contains("; comment"));
}

// Writing to a path that does not exist yet creates the file. Writing into a folder that does not
// exist returns false.
TEST_F(IniHelpers, WriteIniStringCreatesTheFileAndReportsAFolderItCannotWrite) {
    const QString fresh = folder.Path("File/new.ini");
    EXPECT_TRUE(WriteIniString("S", "K", "v", fresh));
    EXPECT_EQ(ReadIniString("S", "K", fresh), QStringLiteral("v"));
    EXPECT_FALSE(WriteIniString("S", "K", "v", folder.Path("no/such/folder/x.ini")));
}

// StripNull keeps only what comes before the first NUL, so a leading NUL gives an empty string.
TEST_F(IniHelpers, StripNullCutsAtTheFirstNul) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(QChar(0)) + "abc", QString()},
        {QStringLiteral("ab") + QChar(0) + "c" + QChar(0), QStringLiteral("ab")},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(StripNull(c.in), c.out);
}

// Only ordinary, visible files count: a directory or a dot-file gives false. A * or ? pattern is
// true when some file in the folder matches it, and an empty path is false.
TEST_F(IniHelpers, FileExistsSeesOrdinaryFilesOnly) {
    folder.WriteFile("File/a.ini", "x");
    folder.WriteFile("File/.hidden", "x");
    struct Case {
        QString path;
        bool exists;
    } cases[] = {
        {folder.Path("File/a.ini"), true},     {folder.Path("File"), false},
        {folder.Path("File/none.ini"), false}, {folder.Path("File/.hidden"), false},
        {folder.Path("File/*.ini"), true},     {folder.Path("File/*.xyz"), false},
        {folder.Path("File/?.ini"), true},     {QString(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path.toStdString();
}

// The dialog is non-native so the driver can reach its line edit. Its directory and the xls
// default suffix decide the full path that comes back.
TEST_F(IniHelpers, AskSaveFileNameGivesTheChosenNameOrEmptyWhenCancelled) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(folder.Root());
    dialog.setDefaultSuffix("xls");
    {
        // Rejecting the dialog makes AskSaveFileName return an empty string.
        testsupport::ModalDriver driver([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        EXPECT_EQ(AskSaveFileName(&dialog, "考勤"), QString());
        EXPECT_TRUE(driver.Done());
    }
    {
        QString offered;
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            // Records the file the dialog first offers, which comes from the name argument.
            // Passing the number 2024 offers 2024.xls in the dialog's directory.
            offered = d->selectedFiles().value(0);
            requireChild<QLineEdit>(d, "fileNameEdit")->setText("导出");
            QMetaObject::invokeMethod(d, "accept");
        });
        // The typed name 导出 gets the default suffix appended and is returned as a full path in the
        // dialog's directory.
        EXPECT_EQ(AskSaveFileName(&dialog, 2024), QDir(folder.Root()).filePath("导出.xls"));
        EXPECT_EQ(offered, QDir(folder.Root()).filePath("2024.xls"));
        EXPECT_TRUE(driver.Done());
    }
}

// PORTCOM is accepted from 0 to 3 and BAUDRATEINDEX from 0 to 4. Values outside those ranges
// become 0 rather than the nearest bound, so "4" gives 0 and "5" gives 0. Fractions round, so
// "2.6" gives 3, and "1x" gives its leading 1. A missing key or an overflowing value gives 0.
TEST_F(IniHelpers, CommSettingsAreClampedToTheirRanges) {
    struct Case {
        const char* port;
        const char* baud;
        int16_t portCom, baudIndex;
    } cases[] = {
        {"3", "4", 3, 4},  {"4", "5", 0, 0},    {"-1", "-1", 0, 0},       {"0", "0", 0, 0},
        {"abc", "", 0, 0}, {"2.6", "1x", 3, 1}, {"99999", "70000", 0, 0}, {nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        QByteArray text = "[QUELVIXSET]\r\n";
        if (c.port) text += QByteArray("PORTCOM=") + c.port + "\r\n";
        if (c.baud) text += QByteArray("BAUDRATEINDEX=") + c.baud + "\r\n";
        Write(text);
        // Presetting both globals to 9 shows that every case overwrites them.
        gPortCom = 9;
        gBaudRateIndex = 9;
        ASSERT_TRUE(ReadCommSettings());
        EXPECT_EQ(gPortCom, c.portCom) << (c.port ? c.port : "missing");
        EXPECT_EQ(gBaudRateIndex, c.baudIndex) << (c.baud ? c.baud : "missing");
    }
    // No message box appears while the file exists.
    EXPECT_EQ(boxes.Count(), 0);
}

// No INI is written in this test, so ReadCommSettings fails, raises one exclamation box whose
// prompt names the path with native separators, and leaves gPortCom alone.
TEST_F(IniHelpers, MissingConfigurationFileIsReportedWithItsPath) {
    gPortCom = 2;
    EXPECT_FALSE(ReadCommSettings());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("应用程序配置文件") +
                                       QDir::toNativeSeparators(folder.IniPath()) +
                                       QStringLiteral("不存在，系统要退出"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("结束提示"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(gPortCom, 2);
}
