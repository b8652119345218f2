/*
 * Drives the print-settings dialog frmPSet end to end through its named child widgets, and checks
 * what it writes to the settings file. Each test seeds the file and opens the dialog for one
 * layout number through Run. A ModalDriver callback then types, clicks and presses keys while the
 * dialog is modal. Afterwards the test reads back sections such as CommonN, TableN, AddStringN,
 * AddLineN and CUSTOMN with Get, or compares raw bytes with Raw. Some tests also read the saved
 * layout with ReadLayout, or open the dialog from the report window to check when that window
 * redraws.
 */
#include <signal.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "ReportFixture.h"
#include "ini/Ini.h"
#include "library/DefaultLayout.h"
#include "library/LayoutFile.h"
#include "library/clsOut.h"
#include "library/frmPSet.h"
#include "library/frmPrint.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using namespace olvaster;
using printtest::MakeGrid;
using testsupport::requireChild;

namespace {

struct DialogTest : printtest::ReportTest {
    // Seed content with one unrelated section. Tests that save check that it survives; tests whose
    // save is refused compare the whole file against these bytes.
    const QByteArray kStart = "[QUELVIXSET]\r\nPORTCOM=1\r\n";

    // Opens the dialog for layout `mode` of a three-column report and hands it to `act`, which must
    // close it (OK or 关闭).
    void Run(int mode, const std::function<void(frmPSet*)>& act, QVariant custom = QVariant()) {
        // The dialog's inputs are set before exec: the layout number, three columns with headers
        // and widths in twips, and the custom item keys that the fourth page lists.
        frmPSet dialog;
        dialog.mIN_INDEX = static_cast<short>(mode);
        dialog.mIN_COLS = 3;
        dialog.mIN_COLHEADER = {"姓名", "部门", "日期"};
        dialog.mIN_COLWIDTH = {1500, 1600, 1700};
        dialog.mIN_CUSTOM = custom;
        // The driver exists before exec so it can take the dialog once shown. The callback has to
        // close the dialog or exec does not return.
        testsupport::ModalDriver driver([&](QWidget* w) { act(static_cast<frmPSet*>(w)); });
        dialog.exec();
        EXPECT_TRUE(driver.Done());
        // mOUT_OK is kept so tests can tell OK from 关闭, including after an Apply has already
        // saved.
        lastOk = dialog.mOUT_OK;
    }
    QByteArray Raw() {
        QFile f(ini);
        // An absent or unreadable file gives empty bytes, so a comparison with a seed then fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Get(const QString& section, const QString& key) {
        // An absent key yields the marker <missing>, which keeps an unwritten key apart from one
        // written with an empty value; several tests depend on that difference.
        return ini::Keys(ini, section).contains(key) ? ini::ReadString(ini, section, key)
                                                     : QStringLiteral("<missing>");
    }
    bool lastOk = false;
};

template <class T>
T* C(QWidget* w, const QString& name) {
    return requireChild<T>(w, name);
}
QString Text(QWidget* w, const QString& name) {
    return C<QLineEdit>(w, name)->text();
}
void Type(QWidget* w, const QString& name, const QString& text) {
    C<QLineEdit>(w, name)->setText(text);
}
void Press(QWidget* w, const QString& name) {
    C<QAbstractButton>(w, name)->click();
}
QString CellOf(QWidget* w, const QString& grid, int row, int col) {
    const QTableWidgetItem* it = C<QTableWidget>(w, grid)->item(row, col);
    // Cells never filled have no item and read as empty text.
    return it ? it->text() : QString();
}
// Opens the in-grid editor with Enter on a cell, types, and commits with Enter.
void EditCellText(QWidget* w, const QString& grid, int editor, int row, int col, const QString& text) {
    auto* t = C<QTableWidget>(w, grid);
    // Enter on the current cell opens the line-edit editor numbered `editor`. The ASSERTs here end
    // only this helper, not the calling test, if the editor fails to open or close.
    t->setCurrentCell(row, col);
    QTest::keyClick(t, Qt::Key_Return);
    auto* box = C<QLineEdit>(w, QString("txtEdit_%1").arg(editor));
    ASSERT_TRUE(box->isVisibleTo(w));
    box->setText(text);
    // Enter in the editor commits its text to the cell and hides the editor again.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_FALSE(box->isVisibleTo(w));
}

}  // namespace

TEST_F(DialogTest, DefaultsShownThenOneChangePerPageWrittenInTheLayoutForms) {
    folder.WriteFile("File/ZUZA.ini", kStart);
    Run(
        3,
        [&](frmPSet* d) {
            EXPECT_EQ(d->windowTitle(), " 打印设置");
            // Defaults for a layout with no section of its own. The boxes map, in order, to
            // PrintWidth, PrintHeight, VFix, HFix, LeftMargin, TopMargin, RowsPerPage and
            // RowDistance, as the keys checked after OK show.
            const QStringList shown = {"210", "297", "0", "0", "4", "8", "42", "6"};
            for (int i = 0; i < 8; ++i) EXPECT_EQ(Text(d, QString("txtPrint_%1").arg(i)), shown[i]) << i;
            EXPECT_EQ(C<QComboBox>(d, "cboFSize_0")->currentText(), "11");
            for (int i = 1; i < 5; ++i)
                EXPECT_EQ(C<QComboBox>(d, QString("cboFSize_%1").arg(i))->currentText(), "9");
            for (int i = 0; i < 6; ++i)
                EXPECT_FALSE(C<QCheckBox>(d, QString("chkPrint_%1").arg(i))->isChecked());
            // Custom paper is ticked by default, so the list of paper sizes is disabled.
            EXPECT_TRUE(C<QCheckBox>(d, "chkCustome")->isChecked());
            EXPECT_FALSE(C<QComboBox>(d, "cboSize")->isEnabled());
            EXPECT_EQ(Text(d, "txtTitle_2"), "");
            EXPECT_EQ(Text(d, "txtTitle_0"), "0");
            EXPECT_EQ(C<QComboBox>(d, "cboFont")->currentText(), "宋体");
            EXPECT_TRUE(C<QRadioButton>(d, "optPrint_0")->isChecked());
            // One grid row per input column: cell 3 holds the width in twips and cell 4 the
            // alignment name.
            EXPECT_EQ(C<QTableWidget>(d, "MsfTable")->rowCount(), 3);
            EXPECT_EQ(CellOf(d, "MsfTable", 1, 1), "部门");
            EXPECT_EQ(CellOf(d, "MsfTable", 1, 3), "1600");
            EXPECT_EQ(CellOf(d, "MsfTable", 1, 4), "左对齐");
            EXPECT_EQ(C<QTableWidget>(d, "msfAdd")->rowCount(), 0);
            EXPECT_FALSE(C<QPushButton>(d, "cmdDel")->isEnabled());
            EXPECT_EQ(C<QTableWidget>(d, "msfCustom")->rowCount(), 2);
            EXPECT_FALSE(testsupport::SaveScreenshot(d, "print_settings").isEmpty());

            // Page 1: a margin, a printed part, a font size, the title.
            Type(d, "txtPrint_4", " 12 ");
            // The margin was typed as " 12 " and is saved as LeftMargin=12, so surrounding blanks
            // are trimmed.
            C<QCheckBox>(d, "chkPrint_0")->setChecked(true);
            C<QComboBox>(d, "cboFSize_1")->setCurrentText("12");
            Type(d, "txtTitle_2", "月报表");
            // Page 2: the second column not printed (Enter on its mark), grid lines, a centred third column.
            C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(1);
            auto* table = C<QTableWidget>(d, "MsfTable");
            // Enter on cell 2 of the second row toggles its mark. √ means not printed, which later
            // saves Col2 with a leading 1 and reads back as ColPrinted false.
            table->setCurrentCell(1, 2);
            QTest::keyClick(table, Qt::Key_Return);
            EXPECT_EQ(CellOf(d, "MsfTable", 1, 2), "√");
            C<QCheckBox>(d, "chkTable_1")->setChecked(true);
            table->setCurrentCell(2, 4);
            // Enter on the alignment cell opens a combo editor instead of a line edit. Index 2
            // shows as 居中 and is saved as the third field of Col3.
            QTest::keyClick(table, Qt::Key_Return);
            auto* align = C<QComboBox>(d, "cboEdit");
            ASSERT_TRUE(align->isVisibleTo(d));
            align->setCurrentIndex(2);
            QTest::keyClick(align, Qt::Key_Return);
            EXPECT_EQ(CellOf(d, "MsfTable", 2, 4), "居中");
            EXPECT_FALSE(testsupport::SaveScreenshot(d, "print_settings_table").isEmpty());
            // Page 3: one added string.
            C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(2);
            // cmdAdd adds a row and opens editor 1 on its first cell. The other two cells are
            // filled through the grid, giving String1=5,6,附加.
            Press(d, "cmdAdd");
            auto* box = C<QLineEdit>(d, "txtEdit_1");
            ASSERT_TRUE(box->isVisibleTo(d));
            box->setText("5");
            QTest::keyClick(box, Qt::Key_Return);
            EditCellText(d, "msfAdd", 1, 0, 2, "6");
            EditCellText(d, "msfAdd", 1, 0, 3, "附加");
            EXPECT_TRUE(C<QPushButton>(d, "cmdDel")->isEnabled());
            // Page 4: where the department prints.
            C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(3);
            // Only the 部门 row is filled; the 日期 row is left alone and is still written, as 0,0,
            // with empty text.
            EditCellText(d, "msfCustom", 2, 0, 1, "部门");
            EditCellText(d, "msfCustom", 2, 0, 2, "30");
            EditCellText(d, "msfCustom", 2, 0, 3, "40");
            Press(d, "cmdOK");
        },
        QStringList{"部门", "日期"});
    EXPECT_TRUE(lastOk);
    EXPECT_TRUE(messages.empty());

    // PrintName=1 comes from the first tick, BodySize=12 from cboFSize_1 and PrintManner=1 from
    // the portrait option. Title joins the two title numbers with the typed text.
    const std::vector<std::pair<QString, QString>> common = {
        {"PrintWidth", "210"}, {"PrintHeight", "297"}, {"VFix", "0"},           {"HFix", "0"},
        {"LeftMargin", "12"},  {"TopMargin", "8"},     {"RowsPerPage", "42"},   {"RowDistance", "6"},
        {"HeaderSize", "11"},  {"BodySize", "12"},     {"FooterSize", "9"},     {"AddSize", "9"},
        {"CustomSize", "9"},   {"PrintName", "1"},     {"PrintAddress", "0"},   {"PrintDate", "0"},
        {"IsCustom", "0"},     {"PrintPage", "0"},     {"PrintUnderLine", "0"}, {"Title", "0,0,月报表"},
        {"FirstRowPos", ""},   {"PagePos", ""},        {"PFontName", "宋体"},   {"PrintManner", "1"}};
    for (const auto& [key, value] : common) EXPECT_EQ(Get("Common3", key), value) << key.toStdString();
    // The printer shown was not chosen: the setting stays as it was (missing).
    EXPECT_EQ(Get("Common3", "PrinterIndex"), "<missing>");
    // Each ColN is printed flag, width in twips, alignment index. Col2 keeps its width 1600 even
    // though it is not printed.
    const std::vector<std::pair<QString, QString>> table = {{"PrintColHeader", "0"}, {"PrintTableLine", "1"},
                                                            {"PrintLeaveLine", "0"}, {"Col1", "0,1500,0"},
                                                            {"Col2", "1,1600,0"},    {"Col3", "0,1700,2"}};
    for (const auto& [key, value] : table) EXPECT_EQ(Get("Table3", key), value) << key.toStdString();
    EXPECT_EQ(Get("AddString3", "StringRows"), "1");
    EXPECT_EQ(Get("AddString3", "String1"), "5,6,附加");
    EXPECT_EQ(Get("AddLine3", "LineRows"), "0");
    EXPECT_EQ(Get("CUSTOM3", "部门"), "30,40,部门");
    EXPECT_EQ(Get("CUSTOM3", "日期"), "0,0,");
    EXPECT_EQ(Get("QUELVIXSET", "PORTCOM"), "1");  // the rest of the file stays

    // The report reads the saved layout as the dialog meant it.
    const TableGrid grid = MakeGrid(1, 3, 999);
    // Reading through the report's own reader checks the file rather than the dialog. TableWidth
    // counts only printed columns: 1500 + 1700 = 3200.
    const PrintLayout l = ReadLayout(ini, ReadSectionNames(3), &grid, false);
    EXPECT_FLOAT_EQ(l.LeftMargin, 12);
    EXPECT_EQ(l.BodySize, 12);
    EXPECT_TRUE(l.PrintName);
    EXPECT_TRUE(l.PrintTableLine);
    EXPECT_EQ(l.ColPrinted, std::vector<bool>({true, false, true}));
    EXPECT_EQ(l.ColAlign, std::vector<short>({0, 0, 2}));
    EXPECT_EQ(l.TableWidth, 1500 + 1700);

    // And the dialog shows it again unchanged; OK without edits writes the same file.
    const QByteArray saved = Raw();
    Run(
        3,
        [&](frmPSet* d) {
            EXPECT_EQ(Text(d, "txtPrint_4"), "12");
            EXPECT_TRUE(C<QCheckBox>(d, "chkPrint_0")->isChecked());
            EXPECT_EQ(CellOf(d, "MsfTable", 1, 2), "√");
            EXPECT_EQ(CellOf(d, "msfAdd", 0, 3), "附加");
            EXPECT_EQ(CellOf(d, "msfCustom", 0, 2), "30");
            Press(d, "cmdOK");
        },
        QStringList{"部门", "日期"});
    EXPECT_EQ(Raw(), saved);
}

TEST_F(DialogTest, UnreadableTickIsClampedAndTheOtherGroupsStayIntact) {
    // Ticks stored out of range: PrintName=7 shows checked and is saved as 1, while PrintDate=2
    // shows partly checked and is saved unchanged.
    folder.WriteFile(
        "File/ZUZA.ini",
        "[Common4]\r\nPrintName=7\r\nPrintDate=2\r\nPrintPage=-1\r\nTitle=10,5,标题\r\nLeftMargin=15\r\n"
        "HeaderSize=13\r\n[Table4]\r\nPrintTableLine=9\r\nCol2=1,0,2\r\n"
        "[AddString4]\r\nStringRows=1\r\nString1=1,2,abc\r\n");
    Run(4, [&](frmPSet* d) {
        EXPECT_EQ(C<QCheckBox>(d, "chkPrint_0")->checkState(), Qt::Checked);
        EXPECT_EQ(C<QCheckBox>(d, "chkPrint_2")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(C<QCheckBox>(d, "chkPrint_4")->checkState(), Qt::Checked);
        EXPECT_EQ(Text(d, "txtTitle_2"), "标题");
        EXPECT_EQ(Text(d, "txtTitle_0"), "10");
        EXPECT_EQ(Text(d, "txtPrint_4"), "15");
        EXPECT_EQ(C<QComboBox>(d, "cboFSize_0")->currentText(), "13");  // joins the list in its place
        // 13 is not one of the listed sizes, so it is inserted at index 5 rather than replacing an
        // entry.
        EXPECT_EQ(C<QComboBox>(d, "cboFSize_0")->itemText(5), "13");
        EXPECT_TRUE(C<QCheckBox>(d, "chkTable_1")->isChecked());
        EXPECT_EQ(CellOf(d, "MsfTable", 1, 2), "√");
        // For Col2=1,0,2 the width cell shows the input width 1600 rather than the stored 0, next
        // to the not-printed mark and 居中.
        EXPECT_EQ(CellOf(d, "MsfTable", 1, 3), "1600");
        EXPECT_EQ(CellOf(d, "MsfTable", 1, 4), "居中");
        EXPECT_EQ(CellOf(d, "msfAdd", 0, 3), "abc");
        Press(d, "cmdOK");
    });
    EXPECT_EQ(Get("Common4", "PrintName"), "1");
    EXPECT_EQ(Get("Common4", "PrintDate"), "2");
    EXPECT_EQ(Get("Common4", "Title"), "10,5,标题");
    EXPECT_EQ(Get("Common4", "LeftMargin"), "15");
    EXPECT_EQ(Get("Common4", "HeaderSize"), "13");
    // PrintTableLine=9 is written back as 1, clamped like PrintName.
    EXPECT_EQ(Get("Table4", "PrintTableLine"), "1");
    EXPECT_EQ(Get("Table4", "Col2"), "1,0,2");  // not printed and not changed: as it was
    EXPECT_EQ(Get("AddString4", "String1"), "1,2,abc");
}

TEST_F(DialogTest, DeletingAnAddedStringWaitsForOkAndThenRenumbers) {
    const QByteArray start = "[AddString5]\r\nStringRows=2\r\nString1=1,1,first\r\nString2=2,2,second\r\n";
    folder.WriteFile("File/ZUZA.ini", start);
    // answer is what the fixture's message box returns; vbOK confirms the deletion prompt.
    answer = vbOK;
    Run(5, [&](frmPSet* d) {
        auto* grid = C<QTableWidget>(d, "msfAdd");
        grid->setCurrentCell(0, 1);
        Press(d, "cmdDel");
        ASSERT_EQ(messages.size(), 1u);
        // The prompt names the row counted from 1.
        EXPECT_EQ(messages[0].prompt, "确认要删除第1条打印项目吗?");
        EXPECT_EQ(messages[0].buttons, vbOKCancel | vbExclamation);
        EXPECT_EQ(messages[0].title, "警告");
        // Once confirmed, the row leaves the grid and the remaining row is renumbered 1, but
        // nothing is written yet.
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(CellOf(d, "msfAdd", 0, 0), "1");
        // Switching the kind back and forth writes nothing either.
        Press(d, "optAdd_1");
        Press(d, "optAdd_0");
        // Switching the kind to lines and back rebuilds the string rows from the dialog's state,
        // not from the file, so the deletion still shows.
        EXPECT_EQ(CellOf(d, "msfAdd", 0, 3), "second");
        Press(d, "cmdCancel");
    });
    EXPECT_FALSE(lastOk);
    // 关闭 after a confirmed delete leaves the file byte for byte as seeded.
    EXPECT_EQ(Raw(), start);

    Run(5, [&](frmPSet* d) {
        C<QTableWidget>(d, "msfAdd")->setCurrentCell(0, 1);
        Press(d, "cmdDel");
        Press(d, "cmdOK");
    });
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(Get("AddString5", "StringRows"), "1");
    // On OK the surviving string becomes String1, StringRows drops from 2 to 1, and the old
    // String2 key is removed rather than left blank.
    EXPECT_EQ(Get("AddString5", "String1"), "2,2,second");
    EXPECT_EQ(Get("AddString5", "String2"), "<missing>");
}

TEST_F(DialogTest, LinesLoadByTheirClosingCommasAndEmptyItemsAreWrittenEmpty) {
    // Line1 has only two numbers, and String2 is absent although StringRows says 3.
    folder.WriteFile("File/ZUZA.ini",
                     "[AddLine6]\r\nLineRows=3\r\nLine1=10,20\r\nLine2=1,2,3,4\r\nLine3=5,5,5,5\r\n"
                     "[AddString6]\r\nStringRows=3\r\nString1=1,1,one\r\nString3=3,3,three\r\n");
    Run(6, [&](frmPSet* d) {
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(2);
        EXPECT_EQ(C<QTableWidget>(d, "msfAdd")->rowCount(), 3);
        EXPECT_EQ(CellOf(d, "msfAdd", 1, 3), "");  // String2 missing: a blank row
        EditCellText(d, "msfAdd", 1, 0, 3, "");    // clear the first string
        Press(d, "optAdd_1");
        // Line rows use six columns. Line1's missing fields load as empty cells and are saved as
        // 0, giving 10,0,0,0.
        EXPECT_EQ(C<QTableWidget>(d, "msfAdd")->columnCount(), 6);
        EXPECT_EQ(CellOf(d, "msfAdd", 0, 1), "10");
        EXPECT_EQ(CellOf(d, "msfAdd", 0, 2), "");
        EXPECT_EQ(CellOf(d, "msfAdd", 1, 4), "4");
        Press(d, "cmdOK");
    });
    // StringRows stays 3 although two strings end up empty: empty items keep their slot and are
    // written as empty values.
    EXPECT_EQ(Get("AddString6", "StringRows"), "3");
    EXPECT_EQ(Get("AddString6", "String1"), "");  // cleared: no longer printed
    EXPECT_EQ(Get("AddString6", "String2"), "");
    EXPECT_EQ(Get("AddString6", "String3"), "3,3,three");
    EXPECT_EQ(Get("AddLine6", "LineRows"), "3");
    // Line3 starts and ends at the same point, 5,5 to 5,5, so it has no length and is saved empty.
    EXPECT_EQ(Get("AddLine6", "Line1"), "10,0,0,0");
    EXPECT_EQ(Get("AddLine6", "Line2"), "1,2,3,4");
    EXPECT_EQ(Get("AddLine6", "Line3"), "");  // no length
}

TEST_F(DialogTest, ApplyThenCloseKeepsTheAppliedValues) {
    folder.WriteFile("File/ZUZA.ini", kStart);
    Run(7, [&](frmPSet* d) {
        // Apply saves 30 at once. The later 31 is dropped by 关闭, and mOUT_OK stays false even
        // though something was saved.
        Type(d, "txtPrint_6", "30");
        Press(d, "cmdApply");
        Type(d, "txtPrint_6", "31");
        Press(d, "cmdCancel");
    });
    EXPECT_FALSE(lastOk);
    EXPECT_EQ(Get("Common7", "RowsPerPage"), "30");
}

TEST_F(DialogTest, InvalidValueIsRefusedAndNothingIsWritten) {
    folder.WriteFile("File/ZUZA.ini", kStart);
    Run(8, [&](frmPSet* d) {
        // Letters in the left-margin box make OK fail with a 提示 that names 页左边距, and the dialog
        // stays open.
        Type(d, "txtPrint_4", "abc");
        Press(d, "cmdOK");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].prompt.contains("页左边距")) << messages[0].prompt.toStdString();
        EXPECT_EQ(messages[0].title, "提示");
        EXPECT_TRUE(d->isVisible());
        Type(d, "txtPrint_4", "4");
        // A width typed with letters is no number: the cell keeps it as typed and the save names the cell,
        // never taking its leading digits. A number is written as the number it is.
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(1);
        EditCellText(d, "MsfTable", 0, 0, 3, "12a");
        EXPECT_EQ(CellOf(d, "MsfTable", 0, 3), "12a");
        Press(d, "cmdApply");
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[1].prompt.startsWith("表格设置第1行")) << messages[1].prompt.toStdString();
        EditCellText(d, "MsfTable", 0, 0, 3, "12.50");
        // A valid width is shown in normalised form (12.50 as 12.5), and an empty width is
        // accepted in the cell.
        EXPECT_EQ(CellOf(d, "MsfTable", 0, 3), "12.5");
        EditCellText(d, "MsfTable", 0, 1, 3, "");
        EXPECT_EQ(CellOf(d, "MsfTable", 1, 3), "");
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(3);
        Press(d, "optAdd_1");
        Press(d, "cmdAdd");
        C<QLineEdit>(d, "txtEdit_1")->setText("3,4");
        QTest::keyClick(C<QLineEdit>(d, "txtEdit_1"), Qt::Key_Return);
        Press(d, "optAdd_0");  // the bad line is in the kind not shown
        // Apply checks both kinds of added item, not only the one shown. The refusal switches back
        // to the line kind and to the page holding it, tab index 2.
        Press(d, "cmdApply");
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_TRUE(messages[2].prompt.contains("起点横坐标")) << messages[2].prompt.toStdString();
        EXPECT_TRUE(C<QRadioButton>(d, "optAdd_1")->isChecked());
        EXPECT_EQ(C<QTabWidget>(d, "tbsOptions")->currentIndex(), 2);
        Press(d, "cmdCancel");
    });
    // Every save in this test was refused, so the file is still the seed.
    EXPECT_EQ(Raw(), kStart);
}

TEST_F(DialogTest, WriteTheFileRefusesIsReportedNotSuccess) {
    // /proc/version exists but cannot be written, which reaches the write-failure path without
    // changing file permissions. The test is skipped where /proc is absent.
    if (!QFileInfo("/proc/version").isFile()) GTEST_SKIP() << "no unwritable file to try";
    gIniFile = "/proc/version";
    Run(9, [&](frmPSet* d) {
        Press(d, "cmdOK");
        ASSERT_EQ(messages.size(), 1u);
        // Only the frame of the message is pinned; the reason between the brackets comes from the
        // system.
        EXPECT_TRUE(messages[0].prompt.startsWith("设置文件/proc/version无法写入（"))
            << messages[0].prompt.toStdString();
        EXPECT_TRUE(messages[0].prompt.endsWith("），设置未保存。")) << messages[0].prompt.toStdString();
        EXPECT_EQ(messages[0].buttons, vbExclamation);
        EXPECT_TRUE(d->isVisible());
        Press(d, "cmdCancel");
    });
    EXPECT_FALSE(lastOk);
}

// OK on a settings file that cannot be written whole (a file-size limit, as a nearly full disk gives): the
// user is told, the dialog stays open with what was typed, and the file is byte for byte as it was; OK
// again once the file can be written saves it.
TEST_F(DialogTest, OkThatCannotWriteTheWholeFileTellsAndChangesNothing) {
    // The seed has a long value in an unrelated section before the edited one, so a partial
    // rewrite would lose data that must survive.
    const QByteArray start = kStart + "[DATABASE]\r\nPASSWORD=" + QByteArray(64, 'c') + "\r\n[Common9]\r\nTitle=0,0," +
                             QStringLiteral("月报表").toUtf8() + "\r\n";
    folder.WriteFile("File/ZUZA.ini", start);
    // The new title is longer than 月报表, so the rewritten file is larger than the seed and exceeds
    // the limit set below.
    const QString title = QStringLiteral("月度考勤汇总表全体员工");
    Run(9, [&](frmPSet* d) {
        auto* box = C<QLineEdit>(d, "txtTitle_2");
        box->setFocus();
        box->selectAll();
        // Typed through the input method, as Chinese is.
        QInputMethodEvent typed;
        // A committed QInputMethodEvent replaces the selected text as an input method would.
        typed.setCommitString(title);
        QCoreApplication::sendEvent(box, &typed);
        {
            // SIGXFSZ is ignored so that going over the file-size limit makes the write fail with
            // an error rather than end the process.
            const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit before {};
            ::getrlimit(RLIMIT_FSIZE, &before);
            struct rlimit limit = before;
            // The limit is the seed's own size. The seed could be rewritten within it, but the
            // longer file cannot.
            limit.rlim_cur = static_cast<rlim_t>(start.size());
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            // The limit and the signal handler are put back right after this click, so the second
            // OK and the fixture's own file work run unlimited.
            QTest::mouseClick(C<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            ::setrlimit(RLIMIT_FSIZE, &before);
            ::signal(SIGXFSZ, oldSignal);
        }
        ASSERT_EQ(messages.size(), 1u);
        // The message names the file by its canonical path and gives the size reason.
        EXPECT_EQ(messages[0].prompt, QString("设置文件%1无法写入（文件超过了系统允许的大小），设置未保存。")
                                          .arg(QFileInfo(ini).canonicalFilePath()));
        EXPECT_EQ(messages[0].buttons, vbExclamation);
        EXPECT_TRUE(d->isVisible());
        // Nothing was written and the typed title is still in the box. The second OK, with no
        // limit, saves it and keeps the other sections.
        EXPECT_EQ(Raw(), start);
        EXPECT_EQ(Text(d, "txtTitle_2"), title);
        QTest::mouseClick(C<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Get("Common9", "Title"), "0,0," + title);
    EXPECT_EQ(Get("DATABASE", "PASSWORD"), QString(64, 'c'));
    EXPECT_EQ(Get("QUELVIXSET", "PORTCOM"), "1");
}

TEST_F(DialogTest, MissingSettingsFileEndsTheDialogBeforeItShows) {
    // With a settings path that does not exist, exec returns Rejected before anything shows, so no
    // driver is needed. The file is not created either.
    gIniFile = folder.Path("File/none.ini");
    frmPSet dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.mOUT_OK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "打印配置文件找不到,您不能进入[打印设置]啦!");
    EXPECT_EQ(messages[0].buttons, vbCritical);
    EXPECT_FALSE(QFile::exists(gIniFile));
}

TEST_F(DialogTest, EditorKeysMoveAndDiscard) {
    folder.WriteFile("File/ZUZA.ini", kStart);
    Run(10, [&](frmPSet* d) {
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(1);
        auto* t = C<QTableWidget>(d, "MsfTable");
        t->setCurrentCell(2, 3);
        QTest::keyClick(t, Qt::Key_Return);
        auto* box = C<QLineEdit>(d, "txtEdit_0");
        box->setText("999");
        // Down in the editor discards the typed 999 and moves to the next row, wrapping from the
        // last row, 2, to the first.
        QTest::keyClick(box, Qt::Key_Down);  // discards and wraps to the first row
        EXPECT_FALSE(box->isVisibleTo(d));
        EXPECT_EQ(t->currentRow(), 0);
        EXPECT_EQ(CellOf(d, "MsfTable", 2, 3), "1700");
        QTest::keyClick(t, Qt::Key_Return);
        // Up wraps the other way, from row 0 to row 2.
        QTest::keyClick(box, Qt::Key_Up);  // from the first row to the last
        EXPECT_EQ(t->currentRow(), 2);
        // The column names and the fixed numbers open no editor.
        t->setCurrentCell(0, 1);
        QTest::keyClick(t, Qt::Key_Return);
        EXPECT_FALSE(box->isVisibleTo(d));
        // Ctrl+Tab from the grid goes through the tabs, from the last to the first.
        auto* tabs = C<QTabWidget>(d, "tbsOptions");
        // Ctrl+Tab is sent as a real key, so the dialog is made the active window before focus is
        // put on the grid.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d, 5000));
        t->setFocus();
        // From the grid on tab 1, Ctrl+Tab goes to tab 2. From the last tab, 3, it wraps to 0.
        QTest::keyClick(t, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 2);
        tabs->setCurrentIndex(3);
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        Press(d, "cmdCancel");
    });
}

TEST_F(DialogTest, ReportWindowRedrawsAfterOkOnly) {
    folder.WriteFile("File/ZUZA.ini", kStart);
    // One hundred rows: at the default 42 rows per page the report shows 100 / 42 rounded up,
    // which is 3 pages.
    const TableGrid grid = MakeGrid(100);
    // The outer driver takes the report window that PrintCommon opens. Each inner driver takes the
    // settings dialog opened by cmdSet, so it must exist before that click.
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* window = static_cast<frmPrint*>(w);
        EXPECT_EQ(Text(window, "txtPages"), "3");
        {
            testsupport::ModalDriver apply([&](QWidget* d) {
                // Apply saves 20 rows per page, which would give 5 pages, and then 关闭 leaves. The
                // window still shows 3 pages.
                Type(d, "txtPrint_6", "20");
                Press(d, "cmdApply");
                Press(d, "cmdCancel");
            });
            Press(window, "cmdSet");
            EXPECT_TRUE(apply.Done());
        }
        EXPECT_EQ(Text(window, "txtPages"), "3");  // no redraw after 关闭
        {
            testsupport::ModalDriver ok([&](QWidget* d) {
                EXPECT_EQ(C<QTableWidget>(d, "MsfTable")->rowCount(), 3);
                // OK with 25 rows redraws the report: 100 / 25 = 4 pages, starting on the first
                // page, so cmdFirst is disabled and cmdNext enabled.
                Type(d, "txtPrint_6", "25");
                Press(d, "cmdOK");
            });
            Press(window, "cmdSet");
            EXPECT_TRUE(ok.Done());
        }
        EXPECT_EQ(Text(window, "txtPages"), "4");
        EXPECT_FALSE(C<QToolButton>(window, "cmdFirst")->isEnabled());
        EXPECT_TRUE(C<QToolButton>(window, "cmdNext")->isEnabled());
        Press(window, "cmdReturn");
    });
    clsOut out;
    EXPECT_TRUE(out.PrintCommon(11, false, &grid, false, false));
    EXPECT_TRUE(driver.Done());
    // The file ends with OK's 25, replacing the 20 that Apply wrote.
    EXPECT_EQ(Get("Common11", "RowsPerPage"), "25");
}

// Rows per page are weighed against the paper's height as the columns are against its width: the figures
// are shown while typing, and rows that would fall below the paper's edge are refused with them.
TEST_F(DialogTest, RowsPerPageTooManyForThePaperAreRefusedWithTheFigures) {
    // Landscape (PrintManner=2) with a header row. The label gives the paper height as 210 mm and
    // at most 28 rows of 6 mm.
    Write(
        "[Common12]\r\nPrintManner=2\r\nTopMargin=10\r\nFirstRowPos=0,6\r\nRowsPerPage=27\r\n"
        "[Table12]\r\nPrintColHeader=1\r\n");
    const QByteArray before = Raw();
    Run(12, [&](frmPSet* d) {
        auto* label = C<QLabel>(d, "lblTableHeight");
        EXPECT_EQ(label->text(), "每页 27 行，纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行");
        // 60 rows: 60 - 28 = 32 over.
        Type(d, "txtPrint_6", "60");
        EXPECT_EQ(label->text(),
                  "每页 60 行，纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行：超出 32 行");
        // A number beyond any count of rows is weighed as typed, not wrapped into a negative one.
        Type(d, "txtPrint_6", "99999999999");
        // 99999999999 - 28 = 99999999971 is checked exactly, a value that does not fit in 32 bits.
        EXPECT_EQ(label->text(), "每页 99999999999 行，纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行："
                                 "超出 99999999971 行");
        Type(d, "txtPrint_6", "60");
        // Portrait paper holds more: the same 60 rows are still too many, 45 are not.
        Press(d, "optPrint_0");
        EXPECT_TRUE(label->text().contains("纸张高度 297.0 毫米")) << label->text().toStdString();
        EXPECT_TRUE(label->text().contains("每页最多 43 行")) << label->text().toStdString();
        Press(d, "optPrint_1");
        Press(d, "cmdOK");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].prompt,
                  "“每页行数”60 超出纸张：纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行。");
        EXPECT_TRUE(d->isVisible());
        // After the refusal, focus goes back to the rows box so the value can be corrected.
        EXPECT_EQ(d->focusWidget(), C<QLineEdit>(d, "txtPrint_6"));
        EXPECT_EQ(Raw(), before);  // nothing written
        // A smaller row distance makes room for them.
        Type(d, "txtPrint_7", "2.8");
        // At 2.8 mm the 60 rows fit, and OK saves both values as typed.
        EXPECT_FALSE(label->text().contains("超出")) << label->text().toStdString();
        Press(d, "cmdOK");
    });
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Get("Common12", "RowsPerPage"), "60");
    EXPECT_EQ(Get("Common12", "RowDistance"), "2.8");
}

// An empty or 0 rows-per-page box prints the default 42 rows: where the paper holds fewer, the refusal
// says that the 42 come from the empty box, and what the paper holds.
TEST_F(DialogTest, AnEmptyRowsPerPageIsRefusedAsTheDefaultThePaperCannotHold) {
    Write(
        "[Common12]\r\nPrintManner=2\r\nTopMargin=10\r\nFirstRowPos=0,6\r\nRowsPerPage=27\r\n"
        "[Table12]\r\nPrintColHeader=1\r\n");
    const QByteArray before = Raw();
    const QString refused =
        "“每页行数”为空或为 0 时按默认的 42 行打印，超出纸张：纸张高度 210.0 毫米，行间距 6.0 毫米，"
        "每页最多 28 行。";
    Run(12, [&](frmPSet* d) {
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(0);
        auto* box = C<QLineEdit>(d, "txtPrint_6");
        auto* label = C<QLabel>(d, "lblTableHeight");
        // Both an empty box and 0 stand for the default 42, which is 42 - 28 = 14 rows over.
        // messages is cleared each round so each refusal is counted on its own.
        for (const char* typed : {"", "0"}) {
            SCOPED_TRACE(typed);
            messages.clear();
            box->setFocus();
            // Ctrl+A then Delete clears the box through real key events, which also update the
            // label as they go.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, typed);
            EXPECT_EQ(label->text(),
                      "每页 42 行（默认），纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行：超出 14 行");
            QTest::mouseClick(C<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].prompt, refused);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(Raw(), before);
        }
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Typing after Ctrl+A replaces the selected 0. 28 is exactly the most the paper holds, so
        // it is accepted.
        QTest::keyClicks(box, "28");
        EXPECT_EQ(label->text(), "每页 28 行，纸张高度 210.0 毫米，行间距 6.0 毫米，每页最多 28 行");
        QTest::mouseClick(C<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(Get("Common12", "RowsPerPage"), "28");
}

TEST_F(DialogTest, TheTablePageWeighsTheTableAgainstThePaper) {
    // Col2 is not printed, and there is a 20 mm margin on each side.
    Write("[Common5]\r\nLeftMargin=20\r\n[Table5]\r\nCol2=1,0,0\r\n");
    Run(5, [&](frmPSet* d) {
        auto* label = C<QLabel>(d, "lblTableWidth");
        // 1500 + 1700 twips printed (the second column is not), A4 portrait less 20 mm on both sides.
        EXPECT_EQ(label->text(), "表格宽度 56.4 毫米，纸张可用宽度 170.0 毫米");
        // A custom width of 90 mm leaves 90 - 40 = 50 mm usable, so 56.4 - 50 = 6.4 mm overflows.
        Type(d, "txtPrint_0", "90");
        EXPECT_EQ(label->text(),
                  "表格宽度 56.4 毫米，纸张可用宽度 50.0 毫米：超出 6.4 毫米，超出的列打印不下");
        Press(d, "optPrint_1");  // landscape: the paper's height runs across
        // Landscape: 297 - 40 = 257 mm usable.
        EXPECT_EQ(label->text(), "表格宽度 56.4 毫米，纸张可用宽度 257.0 毫米");
        Press(d, "cmdCancel");
    });
}

TEST_F(DialogTest, ADefaultLayoutComesBackFromOkAsItWent) {
    // A wide landscape report whose default shrank its font to a size the list does not offer.
    folder.WriteFile("File/ZUZA.ini", kStart);
    // Builds the layout that WriteMissingLayout creates for this report. An OK with no edits must
    // save it back without moving its font to a listed size.
    TableGrid g = MakeGrid(1, 3, 12000);
    g.SetTextMatrix(0, 1, "部门");
    LayoutDefaults d;
    d.Title = "月报";
    d.Landscape = true;
    d.Custom = {{"EmpID", "0,0.5,员工编号"}};
    ASSERT_TRUE(WriteMissingLayout(ini, 7, d, &g));
    const PrintLayout before = ReadLayout(ini, ReadSectionNames(7), &g, false);
    // Checks the premise: the default body size is below 8, a value the size list lacks.
    ASSERT_LT(before.BodySize, 8);
    Run(
        7, [&](frmPSet* dlg) { Press(dlg, "cmdOK"); }, QVariantList{"EmpID"});
    ASSERT_TRUE(lastOk);
    const PrintLayout after = ReadLayout(ini, ReadSectionNames(7), &g, false);
    EXPECT_EQ(after.BodySize, before.BodySize);
    EXPECT_EQ(after.HeaderSize, before.HeaderSize);
    EXPECT_EQ(after.PrintManner, before.PrintManner);
    EXPECT_EQ(after.PrintWidth, before.PrintWidth);
    EXPECT_EQ(after.RowsPerPage, before.RowsPerPage);
    EXPECT_EQ(after.TitleSpec, before.TitleSpec);
    EXPECT_EQ(after.FirstRowY, before.FirstRowY);
    EXPECT_EQ(after.PageX, before.PageX);
    EXPECT_EQ(after.PageY, before.PageY);
    EXPECT_EQ(after.ColWidths, before.ColWidths);
    EXPECT_EQ(after.ColPrinted, before.ColPrinted);
    EXPECT_EQ(after.ColAlign, before.ColAlign);
    EXPECT_EQ(after.TableWidth, before.TableWidth);
    EXPECT_TRUE(after.PrintColHeader && after.PrintTableLine && after.PrintName && after.PrintDate &&
                after.PrintPage && after.IsCustom);
    // The fractional position 0.5 in the custom item survives the save unchanged.
    EXPECT_EQ(ini::ReadString(ini, "CUSTOM7", "EmpID"), "0,0.5,员工编号");
}

namespace {

// OK without a change writes nothing for a column the report does not print, nor a printer setting that was
// empty: they keep what they were.
TEST_F(DialogTest, OkWithoutChangesLeavesUnprintedColumnsAndAnEmptyPrinterAsTheyWere) {
    // An empty PrinterIndex, and a stored width of 0 for the unprinted Col2.
    Write("[Common4]\r\nPrinterIndex=\r\n[Table4]\r\nCol1=0,1500,0\r\nCol2=1,0,0\r\n");
    Run(4, [&](frmPSet* d) { Press(d, "cmdOK"); });
    ASSERT_TRUE(lastOk);
    EXPECT_EQ(Get("Table4", "Col1"), "0,1500,0");
    EXPECT_EQ(Get("Table4", "Col2"), "1,0,0");
    // Col3 is absent from the file and is written from the dialog's inputs: printed, 1700,
    // left-aligned.
    EXPECT_EQ(Get("Table4", "Col3"), "0,1700,0");
    EXPECT_EQ(Get("Common4", "PrinterIndex"), "");

    // A change to such a column is written.
    Run(4, [&](frmPSet* d) {
        C<QTabWidget>(d, "tbsOptions")->setCurrentIndex(1);
        auto* table = C<QTableWidget>(d, "MsfTable");
        table->setCurrentCell(1, 2);
        QTest::keyClick(table, Qt::Key_Return);  // printed again
        Press(d, "cmdOK");
    });
    // Printed again, Col2 takes its width from the input 1600, not from the stored 0.
    EXPECT_EQ(Get("Table4", "Col2"), "0,1600,0");
}

// A listed paper size is what the width line weighs the table against, not the custom boxes.
TEST_F(DialogTest, TheWidthLineUsesTheListedPaperSize) {
    // Custom paper 100 mm wide less 2 × 20 mm leaves 60 mm, against all three columns printed:
    // 4800 twips is 84.7 mm, 24.7 mm over.
    Write("[Common6]\r\nLeftMargin=20\r\nPrintWidth=100\r\nPrintHeight=150\r\n");
    Run(6, [&](frmPSet* d) {
        auto* label = C<QLabel>(d, "lblTableWidth");
        EXPECT_EQ(label->text(),
                  "表格宽度 84.7 毫米，纸张可用宽度 60.0 毫米：超出 24.7 毫米，超出的列打印不下");
        // Space unticks custom paper, which enables the size list. The entry whose data is 4 is
        // the one the test calls A3.
        QTest::keyClick(C<QCheckBox>(d, "chkCustome"), Qt::Key_Space);
        ASSERT_FALSE(C<QCheckBox>(d, "chkCustome")->isChecked());
        auto* size = C<QComboBox>(d, "cboSize");
        size->setCurrentIndex(size->findData(4));  // A3
        Press(d, "optPrint_1");
        // A3 landscape leaves 420 - 40 = 380 mm and portrait 297 - 40 = 257 mm, whatever the
        // custom boxes still hold.
        EXPECT_EQ(label->text(), "表格宽度 84.7 毫米，纸张可用宽度 380.0 毫米");
        Press(d, "optPrint_0");
        EXPECT_EQ(label->text(), "表格宽度 84.7 毫米，纸张可用宽度 257.0 毫米");
        Press(d, "cmdCancel");
    });
}

}  // namespace
