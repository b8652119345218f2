// The daily-record list and the monthly statistics list: refresh, colours, edit through the editor beside
// the list, deletion of a selected block, and the empty-list guards.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "CalcFormsTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

using Lists = ListWindowsTest;

// A fresh daily list shows only the header row and one blank row. Its 24 columns end in column 23,
// whose width is 0; later tests find the record IDs there.
TEST_F(Lists, OpensEmptyAndRefreshAsksBeforeShowingEverything) {
    KQ("003", "2004-03-01", "上班");
    KQ("001", "2004-03-02", "上班");
    KQ("001", "2004-03-01", "上班", {"08:00"}, "F_SBSJ=7.5, F_CDNum=0");
    kq = new frmKQ;
    kq->show();
    grid::FlexGrid* g = kq->Grid();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->Cols(), 24);
    EXPECT_EQ(g->TextMatrix(0, 5).trimmed(), "考勤类型");
    EXPECT_EQ(g->ColWidth(23), 0);
    EXPECT_EQ(kq->windowTitle(), "考勤明细表");

    // The queued No answers the "show all records?" question, so the grid keeps its blank row.
    boxes.Answer(ui::vbNo);
    Click(kq, "BTN_REFRESH");
    EXPECT_EQ(boxes.Last().prompt, "您真的想显示所有记录吗？");
    EXPECT_EQ(Column(g, 1), QStringList({""}));

    boxes.Answer(ui::vbYes);
    Click(kq, "BTN_REFRESH");
    EXPECT_EQ(Count(kq), "3");
    // By department (财务部 before 生产部), employee, date.
    EXPECT_EQ(Column(g, 1), QStringList({"003", "001", "001"}));
    EXPECT_EQ(Column(g, 4), QStringList({"2004-03-01", "2004-03-01", "2004-03-02"}));
    // Row 2 is the 08:00 day, with F_SBSJ 7.5. Its late count of 0 is shown as an empty cell.
    EXPECT_EQ(g->TextMatrix(2, 15), "7.5");
    EXPECT_EQ(g->TextMatrix(2, 18), "");
    EXPECT_EQ(requireChild<QLabel>(kq, "lblMsg")->text(), "");
    // Saves a screenshot of the filled list.
    testsupport::SaveScreenshot(kq, "frmKQ");
}

TEST_F(Lists, AbsentAndAbnormalTypeCellsAreColouredAndAnEditRecolours) {
    const int absent = KQ("001", "2004-03-01", "旷工");
    KQ("001", "2004-03-02", "异常出勤");
    KQ("001", "2004-03-03", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" F_EmpID='001' ");
    grid::FlexGrid* g = kq->Grid();
    // Absent days get an orange type cell and abnormal days a cyan one. The comparison with row
    // 3's colour shows an ordinary day is not orange.
    EXPECT_EQ(g->CellBackColorShown(1, 5), QColor(255, 192, 128));
    EXPECT_EQ(g->CellBackColorShown(2, 5), QColor(0, 255, 255));
    EXPECT_NE(g->CellBackColorShown(3, 5), QColor(255, 192, 128));
    // Column 4 matches between the coloured row and the plain row, so only the type cell takes the
    // colour.
    EXPECT_EQ(g->CellBackColorShown(1, 4), g->CellBackColorShown(3, 4));  // only the type cell

    // EditCurrentRow opens the editor for the row made current here, with its ID, type and
    // employee name taken from that row.
    g->SetRow(1);
    kq->EditCurrentRow();
    frmKQE* editor = kq->Editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ID, absent);
    EXPECT_EQ(editor->KQType, "旷工");
    EXPECT_EQ(editor->EmpName, "张三");
    // Index 1 of the type box saves as "上班". The time "9" is stored and shown as "09:00".
    requireChild<QComboBox>(editor, "cboKQType")->setCurrentIndex(1);
    requireChild<QLineEdit>(editor, "txtTime_0")->setText("9");
    requireChild<QLineEdit>(editor, "txtCDNum")->setText("2");
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(g->TextMatrix(1, 5), "上班");
    EXPECT_EQ(g->TextMatrix(1, 6), "09:00");
    EXPECT_EQ(g->TextMatrix(1, 18), "2");
    // Once the type is no longer absent, the saved row's type cell turns back to white.
    EXPECT_EQ(g->CellBackColorShown(1, 5), QColor(255, 255, 255));
    EXPECT_EQ(Rows(QStringLiteral("select F_KQType,F_In1,F_CDNum from T_KQ where F_ID=%1").arg(absent)),
              QStringList({"上班|09:00|2"}));
}

TEST_F(Lists, EditorSaveForARowNoLongerShownChangesNothing) {
    const int id = KQ("001", "2004-03-01", "上班");
    KQ("002", "2004-03-01", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" F_EmpID='001' ");
    kq->EditCurrentRow();
    QPointer<frmKQE> editor = kq->Editor();
    ASSERT_TRUE(editor);
    // The list is refreshed to another employee while the editor for 001's row is still open.
    kq->DoRefreshWith(" F_EmpID='002' ");
    requireChild<QLineEdit>(editor.data(), "txtNote")->setText("改");
    QTest::keyClick(editor.data(), Qt::Key_F2);
    // The save still updates the stored row, but the grid row now shows 002 and must not take the
    // note.
    EXPECT_EQ(kq->Grid()->TextMatrix(1, 22), "");
    EXPECT_EQ(Rows(QStringLiteral("select F_Note from T_KQ where F_ID=%1").arg(id)), QStringList({"改"}));
}

TEST_F(Lists, DeletingASelectedBlockRemovesItBottomUpInEitherDirection) {
    // Rows 2 to 4 are selected once from the top down and once from the bottom up. Both ways must
    // delete the 2nd to 4th days and keep the 1st and 5th.
    for (bool upwards : {false, true}) {
        Exec("delete from T_KQ");
        for (int d = 1; d <= 5; ++d) KQ("001", QStringLiteral("2004-03-0%1").arg(d), "上班");
        kq = new frmKQ;
        kq->show();
        kq->DoRefreshWith(" 1=1 ");
        grid::FlexGrid* g = kq->Grid();
        g->SetRow(upwards ? 4 : 2);
        g->SetRowSel(upwards ? 2 : 4);
        boxes.Answer(ui::vbYes);
        // Ctrl+D on the grid asks the confirmation question, which the queued Yes answers.
        QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(boxes.Last().prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
        EXPECT_EQ(Column(g, 4), QStringList({"2004-03-01", "2004-03-05"}));
        EXPECT_EQ(Count(kq), "2");
        EXPECT_EQ(Rows("select F_Date from T_KQ order by F_Date"), QStringList({"2004-03-01", "2004-03-05"}));
        // The window is freed and the pointer cleared, so the next pass starts from a new list.
        delete kq;
        kq = nullptr;
    }
}

// A row whose record another workstation deleted meanwhile is told as gone and leaves the list with the
// others.
TEST_F(Lists, ARowGoneMeanwhileIsToldAndLeavesTheListWithTheOthers) {
    MTJ("001", 2004, 5);
    const int gone = MTJ("002", 2004, 5);
    MTJ("003", 2004, 5);
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" 1=1 ");
    // The middle record is deleted after the list was loaded, so the list still shows it.
    Exec(QStringLiteral("delete from T_MTJ where F_ID=%1").arg(gone));  // by another workstation
    grid::FlexGrid* g = mtj->Grid();
    g->SetRow(1);
    g->SetRowSel(3);
    boxes.Answer(ui::vbYes);
    Click(mtj, "BTN_DEL");
    // Two boxes appear: the confirmation question and then one report covering both outcomes.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, "已删除 2 条记录。\r\n\r\n1 条记录在此之前已被删除：002 2004 5。");
    EXPECT_EQ(boxes.Last().title, "删除提示");
    // With every row gone, one blank row remains and its hidden ID cell (column 24) is empty.
    EXPECT_EQ(Column(g, 24), QStringList({QString()}));
    EXPECT_EQ(Count(mtj), "0");
    EXPECT_FALSE(mtj->HasRecord());
    EXPECT_EQ(Scalar("select count(*) from T_MTJ").toInt(), 0);
}

TEST_F(Lists, EmptyResultLeavesOneBlankRowAndNothingToActOn) {
    KQ("001", "2004-03-01", "上班");
    mtj = new frmMTJ;
    mtj->show();
    // No month of 1999 exists, so the result is empty and the grid keeps only its blank row.
    mtj->DoRefreshWith(" F_Year=1999 ");
    EXPECT_EQ(mtj->Grid()->Rows(), 2);
    EXPECT_EQ(Count(mtj), "0");
    EXPECT_FALSE(mtj->HasRecord());
    boxes.Clear();
    // On an empty list, delete, edit and export do nothing: no message and no editor.
    Click(mtj, "BTN_DEL");
    Click(mtj, "BTN_EDIT");
    Click(mtj, "BTN_EXCEL");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(mtj->Editor(), nullptr);

    // Deleting the only row leaves the blank row and the count 0.
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    boxes.Answer(ui::vbYes);
    // Deleting the list's only row goes back to the blank row and a count of 0.
    Click(kq, "BTN_DEL");
    EXPECT_EQ(kq->Grid()->Rows(), 2);
    EXPECT_EQ(kq->Grid()->TextMatrix(1, 23), "");
    EXPECT_EQ(Count(kq), "0");
    EXPECT_FALSE(kq->HasRecord());
}

TEST_F(Lists, MonthlyEditorSaveRewritesTheRowWithBlankZeros) {
    MTJ("001", 2004, 5,
        "F_WK_Days=20, F_GX_Days=8, F_QT_Days=3, F_JBX_Hours=2.5, F_JB_Hours=2.5, F_CD_Num=1");
    const int id = MTJ("002", 2004, 5, "F_WK_Days=22");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" F_Year=2004 and F_Month=5");
    grid::FlexGrid* g = mtj->Grid();
    ASSERT_EQ(g->Rows(), 3);
    // Column 17 shows the 2.5 hours of the first row. Column 6 stays empty for its zero.
    EXPECT_EQ(g->TextMatrix(1, 17), "2.5");
    EXPECT_EQ(g->TextMatrix(1, 6), "");
    g->SetRow(2);
    mtj->EditCurrentRow();
    frmMTJE* editor = mtj->Editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ID, id);
    EXPECT_EQ(editor->WK_Days, 22);
    EXPECT_EQ(editor->TJMonth, "5");
    // The emptied working-days box is saved as 0 and shown blank (column 5). Other days then
    // become 31-0 = 31 (column 13).
    requireChild<QLineEdit>(editor, "txtWKDays")->clear();
    requireChild<QLineEdit>(editor, "txtJBPHours")->setText("4");
    requireChild<QLineEdit>(editor, "txtNote")->setText("备");
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(g->TextMatrix(2, 5), "");
    EXPECT_EQ(g->TextMatrix(2, 13), "31");
    // The 4 hours typed (column 16) make the total in column 18 4+0 = 4.
    EXPECT_EQ(g->TextMatrix(2, 16), "4");
    EXPECT_EQ(g->TextMatrix(2, 18), "4");
    EXPECT_EQ(g->TextMatrix(2, 23), "备");
    // Only the edited grid row is rewritten; the first row keeps its 20 days.
    EXPECT_EQ(g->TextMatrix(1, 5), "20");  // the other row stays
    testsupport::SaveScreenshot(mtj, "frmMTJ");
}

// Another program stored part of a day (2.5 days worked): the editor tells it on opening and shows it as
// stored; a save of another box keeps it, a fraction typed into a day box is still refused.
TEST_F(Lists, APartDayStoredByAnotherProgramIsToldShownAndKept) {
    // 2.5 + 28.5 working and other days add up to May's 31.
    const int id = MTJ("001", 2004, 5, "F_WK_Days=2.5, F_QT_Days=28.5");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" F_Year=2004 and F_Month=5");
    mtj->Grid()->SetRow(1);
    boxes.Clear();
    Click(mtj, "BTN_EDIT");
    frmMTJE* editor = mtj->Editor();
    ASSERT_TRUE(editor);
    // On opening, a warning lists each day field that is not a whole day, with its value and
    // column. Any other message, or none, fails the comparison.
    EXPECT_EQ(boxes.Count() ? boxes.Last().prompt : QString(),
              "以下天数不是整天：\r\n正常上班：2.5（F_WK_Days）\r\n其他天数：28.5（F_QT_Days）\r\n\r\n"
              "编辑窗口按存储的值显示，不修改时按存储的值保存；修改时只能输入整天。");
    auto* days = requireChild<QLineEdit>(editor, "txtWKDays");
    EXPECT_EQ(days->text(), "2.5");
    auto* late = requireChild<QLineEdit>(editor, "txtCDNum");
    late->setFocus();
    // Only the late count changes, so the part days are saved as stored and no refusal appears.
    QTest::keyClicks(late, "3");
    boxes.Clear();
    QTest::keyClick(late, Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
    EXPECT_EQ(Rows(QStringLiteral("select F_WK_Days,F_QT_Days,F_CD_Num from T_MTJ where F_ID=%1").arg(id)),
              QStringList{"2.5|28.5|3"});

    // A fraction typed anew is refused as before.
    mtj->Grid()->SetRow(1);
    Click(mtj, "BTN_EDIT");
    editor = mtj->Editor();
    ASSERT_TRUE(editor);
    days = requireChild<QLineEdit>(editor, "txtWKDays");
    // A fraction typed into a day box is refused on saving, and the stored 2.5 stays.
    days->setText("3.5");
    boxes.Clear();
    QTest::keyClick(days, Qt::Key_F2);
    EXPECT_EQ(boxes.Count() ? boxes.Last().prompt : QString(),
              "正常上班只能输入整数（整天），不能输入小数或其他字符！");
    EXPECT_EQ(Rows(QStringLiteral("select F_WK_Days from T_MTJ where F_ID=%1").arg(id)), QStringList{"2.5"});
    // The second editor is freed here because this test opened it explicitly.
    delete editor;
}

TEST_F(Lists, MonthlyLateMinutesBeyondSixteenBitsOpenAndSaveWhole) {
    // 40000 and 35000 exceed the 32767 a signed 16-bit value can hold.
    const int id = MTJ("001", 2004, 5, "F_CD_Minute=40000, F_ZT_Minute=35000");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" F_Year=2004 and F_Month=5");
    grid::FlexGrid* g = mtj->Grid();
    ASSERT_EQ(g->Rows(), 2);
    // The row opened as the user opens it: a double-click on it.
    const QPoint at = g->visualRect(g->model()->index(1 - g->FixedRows(), 1)).center();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    frmMTJE* editor = mtj->Editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(requireChild<QLineEdit>(editor, "txtCDMinute")->text(), "40000");
    auto* note = requireChild<QLineEdit>(editor, "txtNote");
    note->selectAll();
    QTest::keyClicks(note, "x");
    // Saving with only the note changed must write the minutes back whole: 40000 and 35000.
    QTest::keyClick(editor, Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select F_CD_Minute,F_ZT_Minute,F_Note from T_MTJ where F_ID=%1").arg(id)),
              QStringList({"40000|35000|x"}));
    EXPECT_EQ(g->TextMatrix(1, 20), "40000");
}

TEST_F(Lists, HoursShowTwoDecimalsAndAnEditKeepsTheStoredValue) {
    const int id = MTJ("001", 2004, 5, "F_JB_Hours=37.25, F_JBP_Hours=24.83333, F_JBX_Hours=12.41667");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" F_Year=2004 and F_Month=5");
    grid::FlexGrid* g = mtj->Grid();
    ASSERT_EQ(g->Rows(), 2);
    // Hours are displayed rounded to two decimals: 24.83333 shows as "24.83" and 12.41667 as
    // "12.42".
    EXPECT_EQ(g->TextMatrix(1, 16), "24.83");
    EXPECT_EQ(g->TextMatrix(1, 17), "12.42");
    EXPECT_EQ(g->TextMatrix(1, 18), "37.25");
    // Opened and saved with only the note changed, the row keeps the hours it had, not the rounded ones.
    const QPoint at = g->visualRect(g->model()->index(1 - g->FixedRows(), 1)).center();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    frmMTJE* editor = mtj->Editor();
    ASSERT_TRUE(editor);
    auto* note = requireChild<QLineEdit>(editor, "txtNote");
    note->selectAll();
    QTest::keyClicks(note, "ok");
    QTest::keyClick(editor, Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    // The stored 12.41667 and 24.83333 survive a save; the rounded display text is never written
    // back.
    EXPECT_EQ(Rows(QStringLiteral("select F_JBX_Hours,F_JBP_Hours,F_Note from T_MTJ where F_ID=%1").arg(id)),
              QStringList({"12.41667|24.83333|ok"}));
    EXPECT_EQ(g->TextMatrix(1, 17), "12.42");
}

TEST_F(Lists, DailyHoursKeepTheirStoredValueThroughRepeatedEdits) {
    // A day's hours as the run stores them, saved twice with only the note changed: the hours stay.
    const int id = KQ("001", "2004-03-01", "上班", {}, "F_JBHours=12.416667, F_SBSJ=7.8333335");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" F_EmpID='001' ");
    grid::FlexGrid* g = kq->Grid();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 16), "12.42");
    // Two successive saves, each changing only the note, must both leave the hours exactly as
    // stored.
    for (const char* note : {"a", "b"}) {
        const QPoint at = g->visualRect(g->model()->index(1 - g->FixedRows(), 1)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        // Held in a QPointer because the editor may be destroyed when it closes; the check below
        // accepts either gone or hidden.
        QPointer<frmKQE> editor = kq->Editor();
        ASSERT_TRUE(editor);
        auto* box = requireChild<QLineEdit>(editor.data(), "txtNote");
        box->selectAll();
        QTest::keyClicks(box, note);
        QTest::keyClick(editor.data(), Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        ASSERT_TRUE(!editor || !editor->isVisible());
        EXPECT_EQ(Rows(QStringLiteral("select F_JBHours,F_SBSJ,F_Note from T_KQ where F_ID=%1").arg(id)),
                  QStringList({QStringLiteral("12.416667|7.8333335|") + note}));
    }
    EXPECT_EQ(g->TextMatrix(1, 16), "12.42");
    // The day's 7.8333335 hours are displayed as "7.83".
    EXPECT_EQ(g->TextMatrix(1, 15), "7.83");
}

TEST_F(Lists, FindLeftWithoutSearchingKeepsTheList) {
    KQ("001", "2004-03-01", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    // The driver closes the find dialog as soon as it appears, so no search runs and the list
    // keeps its one row.
    testsupport::ModalDriver driver([](QWidget* w) { w->close(); });
    Click(kq, "BTN_FIND");
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(Count(kq), "1");
    EXPECT_EQ(kq->Grid()->TextMatrix(1, 1), "001");
}

TEST_F(Lists, ExportWritesTheShownRowsWithTheirHeader) {
    MTJ("001", 2004, 5, "F_WK_Days=20, F_JBX_Hours=12.416667");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" 1=1 ");
    const QString path = folder->Path("month.xlsx");
    // The driver answers the save dialog by setting the path both through selectFile and in the
    // dialog's file name box, then accepting it.
    testsupport::ModalDriver user([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), "cmDialog");
        dialog->selectFile(path);
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    Click(mtj, "BTN_EXCEL");
    EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    QProcess py;
    // python3 with openpyxl reads the workbook and prints each row's first eight cells plus the
    // cell at zero-based index 17, '|'-joined and with blanks for empty cells.
    py.start("/usr/bin/python3", {"-c",
                                  "import openpyxl,sys\n"
                                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None "
                                  "else str(v).strip() for v in r[:8]+r[17:18]))",
                                  path});
    // The wait for the script is limited to 30000 ms.
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[0], "年|月|部门|员工编号|姓名|正常上班|异常出勤|公休天数|公休加班小时");
    // Zero columns are exported empty, and 12.416667 hours are exported as 12.42, as shown in the
    // list.
    EXPECT_EQ(lines[1], "2004|5|生产部|001|张三|20|||12.42");
}

TEST_F(Lists, PrintKeysAndPopupMenuReachTheirCommands) {
    KQ("001", "2004-03-01", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    // Without a print settings file the print entry says so: F9 printed, the menu item previewed.
    QFile::remove(folder->IniPath());
    QTest::keyClick(kq->Grid(), Qt::Key_F9);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.endsWith("打印啦!")) << boxes.Last().prompt.toStdString();
    requireChild<QAction>(kq->EditMenu(), "mnuPreview")->trigger();
    EXPECT_TRUE(boxes.Last().prompt.endsWith("预览啦!"));

    // A right-button MouseDown on the grid opens the edit menu. A DblClick opens the editor for
    // the current row.
    emit kq->Grid()->MouseDown(Qt::RightButton, Qt::NoModifier, 5, 5);
    EXPECT_TRUE(kq->EditMenu()->isVisible());
    kq->EditMenu()->hide();
    emit kq->Grid()->DblClick();
    ASSERT_TRUE(kq->Editor());
    EXPECT_EQ(kq->Editor()->EmpID, "001");
    delete kq->Editor();
}

TEST_F(Lists, PopupMenusShowTheirKeysAndOnlyTheWindowsKeysAct) {
    KQ("001", "2004-03-01", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    mtj = new frmMTJ;
    // Each edit menu entry must show its key, and entries with a key must make it visible in the
    // context menu. Preview and calculate have no key.
    const std::pair<const char*, QKeySequence> shown[] = {{"mnuEditAdd", QKeySequence(Qt::Key_F3)},
                                                          {"mnuEditMod", QKeySequence(Qt::CTRL | Qt::Key_E)},
                                                          {"mnuEditDel", QKeySequence(Qt::CTRL | Qt::Key_D)},
                                                          {"mnuEditLook", QKeySequence(Qt::Key_F8)},
                                                          {"mnuEditPrint", QKeySequence(Qt::Key_F9)},
                                                          {"mnuPreview", QKeySequence()},
                                                          {"mnuCalculate", QKeySequence()}};
    for (QMenu* menu : {kq->EditMenu(), mtj->EditMenu()}) {
        for (const auto& [name, key] : shown) {
            auto* a = requireChild<QAction>(menu, QString::fromLatin1(name));
            EXPECT_EQ(a->shortcut(), key) << name;
            EXPECT_TRUE(key.isEmpty() || a->isShortcutVisibleInContextMenu()) << name;
        }
    }
    // The keys the list does not handle still do nothing; F9 prints once.
    QTest::keyClick(kq->Grid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(kq->Editor(), nullptr);
    QFile::remove(folder->IniPath());
    QTest::keyClick(kq->Grid(), Qt::Key_F9);
    // F9 produces exactly one message, not one from the grid and a second from the menu.
    EXPECT_EQ(boxes.Count(), 1);
}

// Another workstation (the test's own connection) recalculates a day after a new leave while this list
// shows the day's old values. A note added from this list never puts the old values back: an editor opened
// now shows the recalculated day, and one opened before is refused and may read the day again.
TEST_F(Lists, ADayRecalculatedElsewhereIsNotPutBackByANoteFromAnOlderList) {
    const QString recalc = "update T_KQ set F_KQType='病假',F_SBSJ=0,F_QJSJ=8,F_In1='' where F_ID=%1";
    // The recalculation is run once before the editor opens and once while it is open.
    for (bool openedBefore : {false, true}) {
        SCOPED_TRACE(openedBefore ? "editor opened before" : "editor opened after");
        Exec("delete from T_KQ");
        const int id = KQ("001", "2004-03-01", "上班", {"08:00"}, "F_SBSJ=8");
        kq = new frmKQ;
        kq->show();
        kq->DoRefreshWith(" F_EmpID='001' ");
        grid::FlexGrid* g = kq->Grid();
        // When the day is recalculated first, the editor is opened from the old list and must
        // still show the recalculated day.
        if (!openedBefore) Exec(recalc.arg(id));
        Click(kq, "BTN_EDIT");
        QPointer<frmKQE> editor = kq->Editor();
        ASSERT_TRUE(editor);
        if (openedBefore) {
            Exec(recalc.arg(id));
            requireChild<QLineEdit>(editor.data(), "txtNote")->setText("补假条");
            // The queued Yes answers the question about reading the day again after the refusal.
            boxes.Answer(ui::vbYes);  // read the day again
            QTest::keyClick(editor.data(), Qt::Key_F2);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt,
                      "该记录在您打开之后已被修改，您的修改没有保存。\r\n\r\n是否重新读取该记录？");
            ASSERT_TRUE(editor);
            // The refused save leaves the recalculated values and an empty note.
            EXPECT_EQ(Rows(QStringLiteral("select F_KQType,F_QJSJ,F_Note from T_KQ where F_ID=%1").arg(id)),
                      QStringList({"病假|8|"}));
        }
        // In both passes, the editor now shows the recalculated type and an empty first time.
        EXPECT_EQ(requireChild<QComboBox>(editor.data(), "cboKQType")->currentText(), "病假");
        EXPECT_EQ(requireChild<QLineEdit>(editor.data(), "txtTime_0")->text(), "");
        requireChild<QLineEdit>(editor.data(), "txtNote")->setText("补假条");
        QTest::keyClick(editor.data(), Qt::Key_F2);
        // After the second save, the recalculated values are still stored, with the note added and
        // the list row updated.
        EXPECT_TRUE(!editor || !editor->isVisible());  // saved and closed
        EXPECT_EQ(
            Rows(
                QStringLiteral("select F_KQType,F_SBSJ,F_QJSJ,F_In1,F_Note from T_KQ where F_ID=%1").arg(id)),
            QStringList({"病假|0|8||补假条"}));
        EXPECT_EQ(g->TextMatrix(1, 5), "病假");
        EXPECT_EQ(g->TextMatrix(1, 22), "补假条");
        // The window is freed and the pointer cleared for the next pass.
        delete kq;
        kq = nullptr;
    }
}

// A day or a month deleted elsewhere opens no editor and says so; a monthly row changed elsewhere while
// its editor is open is not overwritten.
TEST_F(Lists, ARowDeletedOrChangedElsewhereIsNeitherOpenedNorOverwritten) {
    const int day = KQ("001", "2004-03-01", "上班");
    const int month = MTJ("001", 2004, 3, "F_WK_Days=20");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" F_EmpID='001' ");
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" F_EmpID='001' ");
    // The day is deleted after the list was loaded.
    Exec(QStringLiteral("delete from T_KQ where F_ID=%1").arg(day));
    Click(kq, "BTN_EDIT");
    // Trying to edit a deleted day shows one message and opens no editor.
    EXPECT_FALSE(kq->Editor());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该记录已被删除，请刷新。");

    boxes.Clear();
    Click(mtj, "BTN_EDIT");
    QPointer<frmMTJE> editor = mtj->Editor();
    ASSERT_TRUE(editor);
    // The month is changed elsewhere while its editor is open.
    Exec(QStringLiteral("update T_MTJ set F_WK_Days=22 where F_ID=%1").arg(month));
    requireChild<QLineEdit>(editor.data(), "txtNote")->setText("核对");
    // The queued No declines reading the row again, so the editor stays open with the typed note.
    boxes.Answer(ui::vbNo);
    QTest::keyClick(editor.data(), Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("该记录在您打开之后已被修改"));
    EXPECT_TRUE(editor && editor->isVisible());
    // The save is refused, so the stored 22 days stay and the note remains empty.
    EXPECT_EQ(Rows(QStringLiteral("select F_WK_Days,F_Note from T_MTJ where F_ID=%1").arg(month)),
              QStringList({"22|"}));
    // A further No is queued, so any question asked on closing is answered without saving.
    boxes.Answer(ui::vbNo);
    if (editor) requireChild<QPushButton>(editor.data(), "cmdClose")->click();
}

// A deletion from a list loaded earlier: a day or month another workstation recalculated since is not
// deleted and the row shows it as stored; one it deleted leaves the list; both are told in one message; the
// other selected rows go, whatever their texts (quotes, blanks, NULLs), their REAL values (a day count or
// hours no float can show exactly) and whether this list's editor saved them since.
TEST_F(Lists, AnOlderListDeletesOnlyTheRowsStillAsShown) {
    // Expected as the last paragraph of each deletion report: the refused rows now show what is
    // stored.
    const QString refreshed = "被修改的记录现按存储的内容显示，请确认后再删除。";
    {
        SCOPED_TRACE("daily records");
        // Kept in the daily pass: REAL values such as 7.333333333333333 and 0.1, which no float
        // holds exactly, and a note containing both kinds of quote.
        const int plain = KQ("001", "2004-03-01", "上班", {"08:00", "17:00"},
                             "F_SBSJ=7.333333333333333, F_JBHours=0.1, F_Note='它''s \"备\"'");
        const int recalculated = KQ("001", "2004-03-02", "上班", {"08:00", "17:00"}, "F_CDMinute=5");
        const int late = KQ("001", "2004-03-03", "上班", {"08:05"}, "F_CDNum=1, F_CDMinute=5");
        const int deleted = KQ("001", "2004-03-04", "上班");
        // A day whose time, note and shift are NULL must still match its row and be deleted.
        const int nulls = KQ("001", "2004-03-05", "旷工", {}, "F_In1=NULL, F_Note=NULL, F_Shift=NULL");
        const int edited = KQ("001", "2004-03-06", "上班", {"08:00"}, "F_QJSJ=2.2");
        kq = new frmKQ;
        kq->show();
        boxes.Answer(ui::vbYes);
        Click(kq, "BTN_REFRESH");
        grid::FlexGrid* g = kq->Grid();
        // Column 23 lists the six record IDs in date order, so grid rows 1 to 6 are the six days.
        ASSERT_EQ(Column(g, 23),
                  (QStringList{QString::number(plain), QString::number(recalculated), QString::number(late),
                               QString::number(deleted), QString::number(nulls), QString::number(edited)}));
        // This list's editor saves the last day; the row shows what it saved.
        g->SetRow(6);
        Click(kq, "BTN_EDIT");
        ASSERT_TRUE(kq->Editor());
        requireChild<QLineEdit>(kq->Editor(), "txtNote")->setText("O'Brien \"改\"");
        QTest::keyClick(kq->Editor(), Qt::Key_F2);
        // Workstation B recalculates two days and deletes one.
        Exec(QStringLiteral("update T_KQ set F_In1='09:10',F_KQType='异常出勤' where F_ID=%1")
                 .arg(recalculated));
        Exec(QStringLiteral("update T_KQ set F_CDMinute=7 where F_ID=%1").arg(late));
        Exec(QStringLiteral("delete from T_KQ where F_ID=%1").arg(deleted));
        boxes.Clear();
        g->SetRow(1);
        // All six rows are selected. mid(1) below skips the confirmation question and keeps only
        // the report.
        g->SetRowSel(6);
        boxes.Answer(ui::vbYes);
        Click(kq, "BTN_DEL");
        // Three days go: plain, nulls and edited. The two recalculated days are refused and the
        // deleted day is reported as already gone.
        EXPECT_EQ(Prompts().mid(1),
                  QStringList{
                      "已删除 3 条记录。\r\n\r\n2 条记录已被修改，没有删除：001 2004-03-03、001 2004-03-02。"
                      "\r\n1 条记录在此之前已被删除：001 2004-03-04。\r\n\r\n" +
                      refreshed});
        EXPECT_EQ(Rows("select F_ID,F_In1,F_CDMinute from T_KQ order by F_ID"),
                  (QStringList{QStringLiteral("%1|09:10|5").arg(recalculated),
                               QStringLiteral("%1|08:05|7").arg(late)}));
        // The refused rows show at once what is stored; the deleted one is gone from the list.
        EXPECT_EQ(Column(g, 23), (QStringList{QString::number(recalculated), QString::number(late)}));
        EXPECT_EQ(g->TextMatrix(1, 5), "异常出勤");
        EXPECT_EQ(g->TextMatrix(1, 6), "09:10");
        EXPECT_EQ(g->TextMatrix(2, 19), "7");
        EXPECT_EQ(Count(kq), "2");
    }
    {
        SCOPED_TRACE("monthly statistics");
        // The monthly pass repeats the daily one with inexact REAL values, quotes in the note and
        // NULL name and note.
        const int plain = MTJ("001", 2004, 3,
                              "F_WK_Days=21.123456789012345, F_QT_Days=0.1, F_JBP_Hours=10.333333333333334, "
                              "F_CD_Num=2, F_Note='O''Brien \"核\"'");
        const int recalculated = MTJ("002", 2004, 3, "F_WK_Days=21.5, F_CD_Minute=12");
        const int deleted = MTJ("003", 2004, 3, "F_WK_Days=22");
        const int edited = MTJ("001", 2004, 4, "F_WK_Days=20, F_JB_Hours=3.3");
        const int nulls = MTJ("002", 2004, 4, "F_Note=NULL, F_Name=NULL");
        mtj = new frmMTJ;
        mtj->show();
        boxes.Answer(ui::vbYes);
        Click(mtj, "BTN_REFRESH");
        grid::FlexGrid* g = mtj->Grid();
        // Column 24 holds the IDs. Grid row = list index + 1 because of the header row, which is
        // how the edited month's row is found.
        const QStringList ids = Column(g, 24);
        ASSERT_EQ(ids.size(), 5);
        ASSERT_TRUE(ids.contains(QString::number(plain)) && ids.contains(QString::number(nulls)));
        const int editedRow = ids.indexOf(QString::number(edited)) + 1;
        ASSERT_GT(editedRow, 0);
        g->SetRow(editedRow);
        Click(mtj, "BTN_EDIT");
        ASSERT_TRUE(mtj->Editor());
        requireChild<QLineEdit>(mtj->Editor(), "txtNote")->setText("改'过");
        QTest::keyClick(mtj->Editor(), Qt::Key_F2);
        // The stored note keeps its quote after this list's editor saves it.
        ASSERT_EQ(Rows(QStringLiteral("select F_Note from T_MTJ where F_ID=%1").arg(edited)),
                  QStringList{"改'过"});
        // B's monthly run gives the second employee half a day less; B deletes the third.
        Exec(QStringLiteral("update T_MTJ set F_WK_Days=21 where F_ID=%1").arg(recalculated));
        Exec(QStringLiteral("delete from T_MTJ where F_ID=%1").arg(deleted));
        boxes.Clear();
        g->SetRow(1);
        // All five months are selected, so the report must cover kept, refused and already deleted
        // rows.
        g->SetRowSel(5);
        boxes.Answer(ui::vbYes);
        Click(mtj, "BTN_DEL");
        const QStringList told = Prompts().mid(1);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith("已删除 3 条记录。")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("1 条记录已被修改，没有删除：002 2004 3。")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("1 条记录在此之前已被删除：003 2004 3。")) << told[0].toStdString();
        // Only the recalculated month is left, with its new 21 days, and the list shows it as
        // stored.
        EXPECT_EQ(Rows("select F_ID,F_WK_Days from T_MTJ"),
                  QStringList{QStringLiteral("%1|21").arg(recalculated)});
        EXPECT_EQ(Column(g, 24), QStringList{QString::number(recalculated)});
        EXPECT_EQ(g->TextMatrix(1, 5), "21");
        EXPECT_EQ(Count(mtj), "1");
    }
}

}  // namespace
}  // namespace calcforms
