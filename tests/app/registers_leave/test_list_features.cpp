// The list features the registers share: search, export, print entry, pop-up menu, and the employee
// picker from an entry form.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "RegTest.h"
#include "XlsxReader.h"
#include "ado/Command.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "registers/frmJiaQE.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "shell/frmEmpL.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// Fixture with two employees and three 病假 records, ids 1 to 3, dated 1 to 3 March. Only record 2
// belongs to 002. The list is open for that kind but not refreshed.
class ListFeatures : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddEmployee("001", "张三", "生产部");
        AddEmployee("002", "李四", "生产部");
        // %1 stands in both the id and the day, so the date text is only well-formed while i stays
        // below 10.
        for (int i = 1; i <= 3; ++i)
            Sql(QStringLiteral(
                    "insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,"
                    "F_Ratify) values(%1,'%2','2026-03-0%1','08:00','2026-03-0%1','17:00',8,'病','王')")
                    .arg(i)
                    .arg(i == 2 ? "002" : "001"));
        list = std::make_unique<frmJiaQi>();
        list->setProperty("LeaveKind", QK_BJ);
        list->show();
    }
    // The list goes first, then the employee picker is unloaded, and only then does the base
    // teardown run.
    void TearDown() override {
        list.reset();
        frmEmpL::Unload();
        RegTest::TearDown();
    }
    void Refresh() {
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_REFRESH");
    }
    // Activates the window and waits until it is active, so QTest's clicks and keys reach it.
    static void Active(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    std::unique_ptr<frmJiaQi> list;
};

TEST_F(ListFeatures, SearchShowsItsConditionAndRows) {
    testsupport::ModalDriver user([](QWidget* w) {
        Active(w);
        auto* box = requireChild<QLineEdit>(w, "txtChar");  // the first field, the employee id
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, "002");
        QTest::mouseClick(requireChild<QPushButton>(w, "cmdExecute"), Qt::LeftButton);
    });
    // The search dialog opens modally and the driver fills it. The condition then shows in lblMsg.
    testsupport::PressToolButton(list.get(), "BTN_FIND");
    EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    EXPECT_EQ(requireChild<QLabel>(list.get(), "lblMsg")->text(), "查询条件 {[员工编号]类似 002...}");
    // Two rows means the header plus record 2.
    ASSERT_EQ(list->Grid()->Rows(), 2);
    EXPECT_EQ(list->Grid()->TextMatrix(1, 10), "2");
    EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "1");

    // Executed without a condition: the rows stay, and so does their count.
    Refresh();
    user.Then([](QWidget* w) {
        Active(w);
        QTest::mouseClick(requireChild<QPushButton>(w, "cmdExecute"), Qt::LeftButton);
    });
    // A plain D on the grid must open nothing. The search is then opened through mnuEditLook.
    QTest::keyClick(list->Grid(), Qt::Key_D, Qt::NoModifier);  // no action of its own
    requireChild<QAction>(list.get(), "mnuEditLook")->trigger();
    EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    // Executing with no condition keeps all three records and the count that goes with them.
    EXPECT_EQ(list->Grid()->Rows(), 4);
    EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "3");
}

TEST_F(ListFeatures, ExportWritesTheVisibleColumnsAndSkipsABlankGrid) {
    // A single row without an id is no record: no file is asked for.
    list->Grid()->AddItem("\t\t\t\t\t\t\t\t\t\t");
    testsupport::PressToolButton(list.get(), "BTN_EXCEL");
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);

    Refresh();
    const QString path = folder->Path("leave.xlsx");
    // The driver expects the file dialog named cmDialog and accepts it with the temporary path.
    testsupport::ModalDriver user([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), "cmDialog");
        requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    testsupport::PressToolButton(list.get(), "BTN_EXCEL");
    EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    // Reads the sheet back with openpyxl and prints each row joined by '|', with empty cells as
    // empty text.
    QProcess py;
    py.start(
        "/usr/bin/python3",
        {"-c",
         "import openpyxl,sys\n"
         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
         "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else str(v) for v in r))",
         path});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    // Expects the header plus three rows.
    ASSERT_EQ(lines.size(), 4) << lines.join("\n").toStdString();
    QStringList header = lines[0].split('|');
    for (QString& h : header) h = h.trimmed();  // the captions keep the blanks that size their columns
    EXPECT_EQ(header.join('|'), "员工编号|姓名|开始日期|开始时间|结束日期|结束时间|每天请假小时|事由|批准人");
    EXPECT_EQ(lines[2], "002|李四|2026-03-02|08:00|2026-03-02|17:00|8|病|王");
}

// Reasons another program stored with control characters in them, a NUL among them, are listed, printed and
// exported whole: the sheet reads back as the list shows them, character for character, and the paper holds
// what follows the NUL.
TEST_F(ListFeatures, AReasonHoldingANulIsListedPrintedAndExportedWhole) {
    // odd mixes control characters with the literal text _x0041_, the form xlsx uses for escaped
    // characters, so it must come back as written and not as an escaped character.
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const QString odd = QChar(0x0B) + QStringLiteral("_x0041_") + QChar(0x1F) + QStringLiteral("ef");
    // Bound parameters carry the NUL into the column. The hex check shows the stored value was not
    // cut at the NUL.
    ado::Command store(conn, "update T_BJ set F_Reason=? where F_ID=?");
    store.Bind(1, nul).Bind(2, 2).Execute();
    store.Bind(1, odd).Bind(2, 3).Execute();
    ASSERT_EQ(Rows("select hex(F_Reason) from T_BJ where F_ID=2"), QStringList{"6162006364"});
    Refresh();
    grid::FlexGrid* g = list->Grid();
    ASSERT_EQ(g->Rows(), 4);
    // The first entry is left empty so that index r lines up with grid row r and sheet row r.
    std::vector<QStringList> shown(1);   // the cells the export writes, row by row
    std::map<QString, QString> reasons;  // by id
    for (int r = 1; r < g->Rows(); ++r) {
        shown.emplace_back();
        // Columns 0 to 8 are the ones the export writes.
        for (int c = 0; c < 9; ++c) shown.back() << g->TextMatrix(r, c);
        // The reasons are keyed by id, since the order of the rows is not what is checked here.
        reasons[g->TextMatrix(r, 10)] = g->TextMatrix(r, 7);
    }
    EXPECT_EQ(reasons["2"], nul);
    EXPECT_EQ(reasons["3"], odd);

    const QString path = folder->Path("reasons.xlsx");
    testsupport::ModalDriver user([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    testsupport::PressToolButton(list.get(), "BTN_EXCEL");
    ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    QString error;
    const auto sheet = xlsxtest::Texts(xlsxtest::ReadXlsx(path, &error));
    ASSERT_EQ(sheet.size(), 4u) << error.toStdString();
    // Compares each data row cell by cell. Row 0, the header, is not compared.
    for (int r = 1; r < 4; ++r) EXPECT_EQ(sheet[r], shown[r]) << "row " << r;

    const QString pdf = folder->Path("reasons.pdf");
    // The print goes to a PDF file instead of a printer. The opener is reset right after.
    olvaster::SetPrinterOpener(
        [&](const olvaster::PrinterRequest& r) { return olvaster::OpenPdfFile(pdf, r); });
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    olvaster::SetPrinterOpener({});
    QProcess text;
    text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString paper = QString::fromUtf8(text.readAllStandardOutput());
    // The .? leaves room for one character where a control character stood in the printed text.
    EXPECT_TRUE(paper.contains(QRegularExpression("ab.?cd"))) << paper.toStdString();
    EXPECT_TRUE(paper.contains(QRegularExpression("_x0041_.?ef"))) << paper.toStdString();
}

TEST_F(ListFeatures, PrintAndPreviewGoThroughThePrintEntry) {
    // The program folder of the test has no print settings file: the print entry says so.
    QFile::remove(folder->IniPath());
    regtest::Key(list->Grid(), Qt::Key_F9);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.endsWith("打印啦!")) << boxes.Last().prompt.toStdString();
    requireChild<QAction>(list.get(), "mnuPreview")->trigger();
    EXPECT_TRUE(boxes.Last().prompt.endsWith("预览啦!"));
}

TEST_F(ListFeatures, PopupMenuHasItsItemsAndOpensOnTheRightButton) {
    auto* menu = requireChild<QMenu>(list.get(), "mnuEdit");
    QStringList items;
    // Separators have an object name but no text, so they show as "name:".
    for (QAction* a : menu->actions()) items << a->objectName() + ":" + a->text();
    EXPECT_EQ(items, (QStringList{"mnuEditAdd:增加(&A)\tF3", "mnuEditMod:修改(&E)\tCtrl+E",
                                  "mnuEditDel:删除(&D)\tCtrl+D", "mnuEditN1:", "mnuEditLook:查找(&K)...\tF8",
                                  "mnuEditN2:", "mnuEditPrint:打印(&P)\tF9", "mnuPreview:预览(&V)"}));
    // A right click on the grid's viewport opens mnuEdit. It is hidden again so it does not stay
    // open for later tests.
    QTest::mouseClick(list->Grid()->viewport(), Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(ListFeatures, CtrlEnterInTheEmployeeBoxPicksAnEmployee) {
    // The editor is opened on its own, with no list behind it.
    frmJiaQE editor;
    editor.LeaveKind = QK_BJ;
    editor.show();
    auto* id = requireChild<QLineEdit>(&editor, "txtEmpID");
    testsupport::ModalDriver user([](QWidget* w) {
        Active(w);
        auto* box = requireChild<QLineEdit>(w, "txtEdit");
        box->setText("002");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(requireChild<grid::FlexGrid>(w, "msfGrid"), Qt::Key_Return);
    });
    // Ctrl+Enter in txtEmpID opens the picker. The driver types 002, presses Return to search and
    // Return on the grid to pick. The number, the name and the editor's changed state must follow.
    QTest::keyClick(id, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
    EXPECT_EQ(id->text(), "002");
    EXPECT_EQ(requireChild<QLineEdit>(&editor, "txtEmpName")->text(), "李四");
    EXPECT_TRUE(editor.Dirty());
}

}  // namespace
