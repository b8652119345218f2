/*
 * Tests the Quelvix communication layer: the tables that turn port and speed indexes into labels
 * and combo entries, loading of the shared library and its error report, the search of ports and
 * speeds for a terminal, and the link settings in the ini file. The Link fixture supplies the test
 * folder, simulated lines, recorded message boxes and the ini file.
 */
#include <QComboBox>

#include "CollectTest.h"
#include "Terminal.h"
#include "shell/modPub.h"

namespace {

using Link = CollectTest;

// Indexes 0 to 3 name Com1 to Com4 and 9600 to 57600bps in order; -1, 4 and 7 all fall back to the
// first entry.
TEST(QuelvixNames, PortAndSpeedTexts) {
    const std::vector<std::tuple<int16_t, const char*, const char*>> table = {
        {-1, "Com1", "9600bps"}, {0, "Com1", "9600bps"}, {1, "Com2", "19200bps"}, {2, "Com3", "38400bps"},
        {3, "Com4", "57600bps"}, {4, "Com1", "9600bps"}, {7, "Com1", "9600bps"},
    };
    for (const auto& [index, com, rate] : table) {
        EXPECT_EQ(GetComName(index), QString::fromUtf8(com)) << index;
        EXPECT_EQ(GetRateName(index), QString::fromUtf8(rate)) << index;
    }
}

TEST(QuelvixNames, CombosHoldTheFourEntriesWithoutSelection) {
    QComboBox combo;
    combo.addItems({"old", "older"});
    // The combo starts with two foreign items and a selection, so the test shows that filling
    // replaces both: four items, none current, each with its index as data.
    combo.setCurrentIndex(1);
    FillComCombo(&combo);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(combo.itemText(i), GetComName(static_cast<int16_t>(i)));
        EXPECT_EQ(combo.itemData(i).toInt(), i);
    }
    FillRateCombo(&combo);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.itemText(3), QStringLiteral("57600bps"));
    EXPECT_EQ(combo.itemData(3).toInt(), 3);
}

TEST_F(Link, MissingLibraryOrExportIsReportedAndNothingIsSent) {
    QString why;
    Quelvix::SetLibraryFile(folder.Path(QStringLiteral("nothing/libquelvix.so")));
    EXPECT_FALSE(Quelvix::Load(&why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("找不到考勤机通讯库 libquelvix.so"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("nothing/libquelvix.so"))) << why.toStdString();
    // With nothing loaded, the entry points still answer: opening gives -2, the ready query gives
    // -1 and closing gives 0.
    EXPECT_EQ(Quelvix::OpenComm(0, 0), -2);
    EXPECT_EQ(Quelvix::POS_IsReady(), -1);
    EXPECT_EQ(Quelvix::CloseComm(), 0);

    Quelvix::SetLibraryFile(QStringLiteral(QUELVIX_PARTIAL_PATH));
    EXPECT_FALSE(Quelvix::Load(&why));
    EXPECT_EQ(why, QStringLiteral("考勤机通讯库 libquelvix.so 中没有函数 POS_IsReady，无法与考勤机通讯。"));
    // Nothing of a half-usable library is called.
    EXPECT_EQ(Quelvix::OpenComm(0, 0), -2);
    EXPECT_FALSE(Quelvix::Ready());
    // Across both failed loads only one box is recorded, the one for the missing export, with the
    // exclamation icon.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, why);
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);

    Quelvix::SetLibraryFile(QStringLiteral(QUELVIX_LIBRARY_PATH));
    EXPECT_TRUE(Quelvix::Load(&why));
    // A successful Load also clears the reason left by the earlier failure.
    EXPECT_TRUE(why.isEmpty());
}

TEST_F(Link, LibraryInTheProgramFolderIsFoundByName) {
    // An empty setting falls back to the bare file name, which resolves to the full path once a
    // copy sits in the program folder.
    Quelvix::SetLibraryFile(QString());
    EXPECT_EQ(Quelvix::LibraryFile(), QStringLiteral("libquelvix.so"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(QUELVIX_LIBRARY_PATH), folder.Path(QStringLiteral("libquelvix.so"))));
    EXPECT_EQ(Quelvix::LibraryFile(), folder.Path(QStringLiteral("libquelvix.so")));
    EXPECT_TRUE(Quelvix::Load());
}

// COM1 has a line without this terminal; it answers only on COM2 at 19200.
TEST_F(Link, SearchFindsTheTerminalOnItsPortAndSpeed) {
    Line(1);
    PutTerminal(2, 6, 1, {});
    bool opened = false;
    int16_t port = -1, speed = -1;
    ASSERT_TRUE(TestPosReady(6, opened, port, speed));
    EXPECT_TRUE(opened);
    // Port and speed come back as zero-based indexes: 1 and 1 are Com2 and 19200bps in the name
    // table.
    EXPECT_EQ(port, 1);
    EXPECT_EQ(speed, 1);
    // Four probes on COM1, then 57600 and 38400 unanswered on COM2 before 19200 answered.
    EXPECT_EQ(Line(1).Exchanges().size(), 4u);
    const auto onTwo = Line(2).Exchanges();
    ASSERT_EQ(onTwo.size(), 3u);
    EXPECT_TRUE(onTwo[0].reply.empty());
    EXPECT_TRUE(onTwo[1].reply.empty());
    EXPECT_FALSE(onTwo[2].reply.empty());
    // The port stays open at that speed for the next command.
    EXPECT_EQ(Quelvix::POS_IsReady(), 0);
}

TEST_F(Link, SearchWithoutAnyTerminalGivesUp) {
    bool opened = false;
    int16_t port = 2, speed = 3;
    // No line holds address 1. The search fails, reports that a port was opened, and leaves the
    // caller's port 2 and speed 3 untouched.
    EXPECT_FALSE(TestPosReady(1, opened, port, speed));
    EXPECT_TRUE(opened);
    EXPECT_EQ(port, 2);
    EXPECT_EQ(speed, 3);
}

TEST_F(Link, LinkSettingsOfTheIniFile) {
    EXPECT_EQ(ReadBacklightStartTime(), QStringLiteral("1730"));
    EXPECT_EQ(ReadBacklightEndTime(), QStringLiteral("0130"));
    // A blank start time keeps the default, and the padded end time is read back trimmed.
    WriteIniString(kQuelvixSection, QStringLiteral("BACKLIGHT_STARTTIME"), QStringLiteral("   "),
                   IniFilePath());
    WriteIniString(kQuelvixSection, QStringLiteral("BACKLIGHT_ENDTIME"), QStringLiteral(" 0600 "),
                   IniFilePath());
    EXPECT_EQ(ReadBacklightStartTime(), QStringLiteral("1730"));
    EXPECT_EQ(ReadBacklightEndTime(), QStringLiteral("0600"));

    // Index 4 lies past the four listed speeds, yet it is written and read back into the globals
    // unchanged.
    ASSERT_TRUE(WriteCommSettings(2, 4));
    ASSERT_TRUE(ReadCommSettings());
    EXPECT_EQ(gPortCom, 2);
    EXPECT_EQ(gBaudRateIndex, 4);
    // The rest of the file is kept.
    EXPECT_EQ(ReadIniString(QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), IniFilePath()),
              testsupport::TestDbKey());
}

}  // namespace
