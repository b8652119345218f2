// One workstation alone on its database: the register editors and lists after the user's own saves. The
// program's connection is the workstation; the test's own connection only looks (or, where said, plays a
// second workstation).
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <functional>

#include "RegTest.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "support/ModalDriver.h"
#include "support/StoredTexts.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// A register list with one stored record (number 5, employee 001) and the box its editor changes.
struct Register {
    const char* name;
    const char* table;
    const char* insert;  // the record, as the program stores it
    const char* box;     // the box changed twice
    const char* column;  // where that box is stored
    std::function<std::unique_ptr<QWidget>()> open;
};

std::unique_ptr<QWidget> LeaveList(int kind) {
    auto l = std::make_unique<frmJiaQi>();
    l->setProperty("LeaveKind", kind);
    return l;
}

#define LEAVE_ROW(T)                                                                                   \
    "insert into " T "(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "  \
    "values(5,'001','2026-03-02','08:00','2026-03-02','17:00',8,'看病','王经理')"

const Register kRegisters[] = {
    {"病假", "T_BJ", LEAVE_ROW("T_BJ"), "txtHour", "F_Hour", [] { return LeaveList(QK_BJ); }},
    {"出差", "T_CC", LEAVE_ROW("T_CC"), "txtHour", "F_Hour", [] { return LeaveList(QK_CC); }},
    {"休假", "T_XJ", LEAVE_ROW("T_XJ"), "txtHour", "F_Hour", [] { return LeaveList(QK_XJ); }},
    {"事假", "T_SJ", LEAVE_ROW("T_SJ"), "txtHour", "F_Hour", [] { return LeaveList(QK_SJ); }},
    {"加班", "T_JB",
     "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
     "F_KQCheck) values(5,'001','2026-05-01','18:00','2026-05-01','21:00',3,'盘点','王经理',0)",
     "txtHour", "F_JBHours", [] { return std::unique_ptr<QWidget>(new frmJBan); }},
    {"外勤", "T_WQ",
     "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify) "
     "values(5,'001','2026-06-01','08:30','12:00','展会','王经理')",
     "txtReason", "F_Reason", [] { return std::unique_ptr<QWidget>(new frmWQin); }},
};

class OwnSaves : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddStaff();
    }
    static QLineEdit* Box(QWidget* w, const char* name) { return requireChild<QLineEdit>(w, name); }
    static grid::FlexGrid* Grid(QWidget* list) { return requireChild<grid::FlexGrid>(list, "msfGrid"); }
    // Selects the list's row of the record numbered id (the last, hidden column); false when none.
    static bool Select(QWidget* list, int id) {
        grid::FlexGrid* g = Grid(list);
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, g->Cols() - 1) == QString::number(id)) {
                g->SetRow(r);
                g->SetRowSel(r);
                return true;
            }
        return false;
    }
    static QStringList RowCells(QWidget* list) {
        grid::FlexGrid* g = Grid(list);
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(g->Row(), c);
        return out;
    }
    // Opens the selected row's editor with the toolbar's 修改 and runs `act` on it.
    void Modify(QWidget* list, const std::function<void(QWidget*)>& act) {
        testsupport::ModalDriver driver(act);
        testsupport::PressToolButton(list, "BTN_EDIT");
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    }
    // Deletes the selected rows with Ctrl+D, confirming.
    void DeleteSelected(QWidget* list) {
        boxes.Answer(ui::vbYes);
        regtest::Key(Grid(list), Qt::Key_D, Qt::ControlModifier);
    }
};

}  // namespace

// Every register editor in modify mode: F3 does nothing, as its greyed button, so the record opened is never
// taken for the next entry: the employee and the change typed stay, nothing is written. A second change
// saved with F2 is stored, without a word; the list's row shows it and deletes at once.
TEST_F(OwnSaves, F3InModifyModeDoesNothingThenASecondChangeIsStored) {
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.name);
        Sql(QString::fromUtf8(r.insert));
        std::unique_ptr<QWidget> list = r.open();
        ShowAll(list.get());
        ASSERT_TRUE(Select(list.get(), 5));
        const bool hours = QByteArray(r.box) == "txtHour";
        const QString first = hours ? "6" : "fair 1", second = hours ? "7" : "fair 2";
        const QString stored = QStringLiteral("select F_EmpID,%1 from %2 where F_ID=5").arg(r.column, r.table);
        const QStringList before = Rows(stored);
        boxes.Clear();
        Modify(list.get(), [&](QWidget* w) {
            TypeInto(Box(w, r.box), first);
            regtest::Key(Box(w, r.box), Qt::Key_F3);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(Box(w, "txtEmpID")->text(), "001");
            EXPECT_EQ(Box(w, r.box)->text(), first);
            EXPECT_EQ(Rows(stored), before);
            TypeInto(Box(w, r.box), second);
            EXPECT_EQ(Box(w, "txtEmpName")->text(), "张三");
            regtest::Key(Box(w, r.box), Qt::Key_F2);
        });
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(QStringLiteral("select F_EmpID,%1 from %2 where F_ID=5").arg(r.column, r.table)),
                  QStringList{"001|" + second});
        EXPECT_TRUE(RowCells(list.get()).contains(second));

        DeleteSelected(list.get());
        EXPECT_EQ(boxes.Count(), 1);  // the question only
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(r.table)), QStringList{"0"});
    }
}

// 批准人 longer than its column: 26 characters typed are kept in the box and refused naming the box, nothing
// stored; 20 are stored, and the list's row shows them, so the row deletes from the same list at once.
TEST_F(OwnSaves, ARatifierLongerThanItsColumnIsShownAsStoredAndTheRowDeletes) {
    const QString typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString stored = typed.left(20);
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.name);
        Sql(QString::fromUtf8(r.insert));
        std::unique_ptr<QWidget> list = r.open();
        ShowAll(list.get());
        ASSERT_TRUE(Select(list.get(), 5));
        const QStringList before = Rows(QStringLiteral("select F_Ratify from %1 where F_ID=5").arg(r.table));
        Modify(list.get(), [&](QWidget* w) {
            auto* ratify = requireChild<QComboBox>(w, "cboRatify");
            TypeInto(ratify->lineEdit(), typed);
            EXPECT_EQ(ratify->currentText(), typed);
            boxes.Clear();
            regtest::Key(ratify->lineEdit(), Qt::Key_F2);
            EXPECT_EQ(Prompts(),
                      QStringList{"批准人超过20个字符，不能保存。请输入不超过20个字符的批准人！"});
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(Rows(QStringLiteral("select F_Ratify from %1 where F_ID=5").arg(r.table)), before);
            TypeInto(ratify->lineEdit(), stored);
            regtest::Key(ratify->lineEdit(), Qt::Key_F2);
        });
        EXPECT_EQ(Rows(QStringLiteral("select F_Ratify from %1 where F_ID=5").arg(r.table)),
                  QStringList{stored});
        const QStringList cells = RowCells(list.get());
        EXPECT_TRUE(cells.contains(stored));
        EXPECT_FALSE(cells.contains(typed));

        boxes.Clear();
        DeleteSelected(list.get());
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(r.table)), QStringList{"0"});
    }
}

// The employee boxes take no more than the number column holds.
TEST_F(OwnSaves, TheEmployeeBoxTakesNoMoreThanTheNumberColumn) {
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.name);
        Sql(QString::fromUtf8(r.insert));
        std::unique_ptr<QWidget> list = r.open();
        ShowAll(list.get());
        ASSERT_TRUE(Select(list.get(), 5));
        Modify(list.get(), [&](QWidget* w) {
            TypeInto(Box(w, "txtEmpID"), "0012345678999");
            EXPECT_EQ(Box(w, "txtEmpID")->text(), "0012345678");
            boxes.Answer(ui::vbNo);
            regtest::Key(Box(w, "txtEmpID"), Qt::Key_Escape);
        });
        Sql(QStringLiteral("delete from %1").arg(r.table));
    }
}

// This workstation renumbers the employee in the employee window while a register list shows his record;
// a deletion from that list deletes nothing it did not show and says so in words that do not blame
// another workstation.
TEST_F(OwnSaves, OwnRenumberingThenADeletionFromTheOlderListIsToldTruly) {
    Sql(LEAVE_ROW("T_SJ"));
    std::unique_ptr<QWidget> leave = LeaveList(QK_SJ);
    ShowAll(leave.get());
    ASSERT_TRUE(Select(leave.get(), 5));

    auto employees = std::make_unique<frmEmp>();
    employees->resize(1000, 520);
    employees->show();
    grid::FlexGrid* g = Grid(employees.get());
    int row = -1;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (g->TextMatrix(r, 0) == "001") row = r;
    ASSERT_GT(row, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(g->Model()->ToViewRow(row), 0)).center());
    boxes.Clear();
    testsupport::ModalDriver editor([&](QWidget* w) {
        auto* e = qobject_cast<frmEmpE*>(w);
        ASSERT_NE(e, nullptr);
        QApplication::setActiveWindow(e);
        auto* code = requireChild<QLineEdit>(e, "txtCode");
        code->setFocus();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, "091");
        boxes.Answer(ui::vbYes);
        QTest::keyClick(code, Qt::Key_F2);
    });
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(editor.Done()) << editor.Failure().toStdString();
    ASSERT_EQ(Rows("select F_EmpID from T_SJ where F_ID=5"), QStringList{"091"});
    employees.reset();

    QApplication::setActiveWindow(leave.get());
    ASSERT_TRUE(Select(leave.get(), 5));
    boxes.Clear();
    DeleteSelected(leave.get());
    const QStringList told = Prompts().mid(1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], testsupport::kChangedNotDeleted);
    EXPECT_FALSE(told[0].contains("其他工作站"));
    EXPECT_EQ(Rows("select F_EmpID from T_SJ where F_ID=5"), QStringList{"091"});
}

// The editor read the record itself, so it compares exactly: a second workstation's trailing blank, NULL
// made '' or blank made a tab is a change, and the save that would put the old value back is refused.
TEST_F(OwnSaves, ChangesAListCouldNotShowRefuseTheEditorsSave) {
    struct Case {
        const char* name;
        const char* change;
        const char* kept;  // F_Reason and F_TimeTo as B left them
    } cases[] = {
        {"trailing blank", "update T_SJ set F_Reason='看 病 ' where F_ID=5", "看 病 |<null>"},
        {"NULL to empty", "update T_SJ set F_TimeTo='' where F_ID=5", "看 病|"},
        {"blank to tab", "update T_SJ set F_Reason='看'||char(9)||'病' where F_ID=5", "看\t病|<null>"},
    };
    std::unique_ptr<QWidget> list = LeaveList(QK_SJ);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("delete from T_SJ");
        Sql("insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
            "values(5,'001','2026-03-02','08:00','2026-03-03',NULL,8,'看 病','王经理')");
        ShowAll(list.get());
        ASSERT_TRUE(Select(list.get(), 5));
        boxes.Clear();
        Modify(list.get(), [&](QWidget* w) {
            Sql(c.change);
            TypeInto(Box(w, "txtHour"), "4");
            boxes.Answer(ui::vbNo);
            regtest::Key(Box(w, "txtHour"), Qt::Key_F2);
            EXPECT_EQ(Prompts(), QStringList{testsupport::kChangedOnSave});
            EXPECT_TRUE(w->isVisible());
            boxes.Answer(ui::vbNo);
            regtest::Key(Box(w, "txtHour"), Qt::Key_Escape);
        });
        EXPECT_EQ(Rows("select F_Reason,F_TimeTo,F_Hour from T_SJ where F_ID=5"),
                  QStringList{QString::fromUtf8(c.kept) + "|8"});
    }
}

namespace {

// The list's rows as a fresh list shows them after a refresh, by record number (the last column).
QMap<QString, QStringList> FreshRows(const std::function<std::unique_ptr<QWidget>()>& open,
                                     testsupport::MsgBoxRecorder& boxes) {
    std::unique_ptr<QWidget> list = open();
    list->show();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(list.get(), "BTN_REFRESH");
    auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
    QMap<QString, QStringList> out;
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c) cells << g->TextMatrix(r, c);
        out.insert(cells.last(), cells);
    }
    return out;
}

}  // namespace

// The employee's number typed and F2 pressed at once, before the number box has looked up his name: in
// modify mode, after an F3 that did nothing in modify mode, and in a new entry, the list's row shows the
// record as stored (the employee's stored name and department with his number), as a refresh would, and so
// does its printout.
TEST_F(OwnSaves, ANumberTypedAndSavedAtOnceShowsTheStoredEmployeeInTheRowAndThePrintout) {
    AddEmployee("003", "王五", "财务部");
    const QString pdf = folder->Path("list.pdf");
    olvaster::SetPrinterOpener(
        [&](const olvaster::PrinterRequest& r) { return olvaster::OpenPdfFile(pdf, r); });
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.name);
        Sql(QString::fromUtf8(r.insert));
        std::unique_ptr<QWidget> list = r.open();
        ShowAll(list.get());
        ASSERT_TRUE(Select(list.get(), 5));
        boxes.Clear();
        Modify(list.get(), [&](QWidget* w) {
            TypeInto(Box(w, "txtEmpID"), "002");
            ASSERT_EQ(Box(w, "txtEmpName")->text(), "张三");  // not looked up yet
            regtest::Key(Box(w, "txtEmpID"), Qt::Key_F2);
        });
        EXPECT_EQ(Rows(QStringLiteral("select F_EmpID from %1 where F_ID=5").arg(r.table)),
                  QStringList{"002"});
        auto fresh = FreshRows(r.open, boxes);
        EXPECT_EQ(RowCells(list.get()), fresh.value("5"));
        EXPECT_EQ(RowCells(list.get()).mid(0, 2), (QStringList{"002", "李四"}));

        // F3 in modify mode does nothing; another number typed and saved at once.
        Modify(list.get(), [&](QWidget* w) {
            TypeInto(Box(w, r.box), r.box == QByteArray("txtHour") ? "2" : "again");
            regtest::Key(Box(w, r.box), Qt::Key_F3);
            TypeInto(Box(w, "txtEmpID"), "003");
            EXPECT_EQ(Box(w, "txtEmpName")->text(), "李四");  // not looked up yet
            regtest::Key(Box(w, "txtEmpID"), Qt::Key_F2);
        });
        fresh = FreshRows(r.open, boxes);
        EXPECT_EQ(RowCells(list.get()), fresh.value("5"));
        EXPECT_EQ(RowCells(list.get()).mid(0, 2), (QStringList{"003", "王五"}));

        // A new entry: everything filled, the employee last, F2 at once.
        boxes.Clear();
        testsupport::ModalDriver driver([&](QWidget* w) {
            for (const auto& [box, text] :
                 {std::pair{"txtTime_0", "8"}, {"txtTime_2", "12"}, {"txtHour", "3"}})
                if (auto* b = w->findChild<QLineEdit*>(box); b && b->isEnabled()) TypeInto(b, text);
            auto* ratify = requireChild<QComboBox>(w, "cboRatify");
            ratify->setCurrentIndex(ratify->findText("王经理"));
            ASSERT_EQ(ratify->currentText(), "王经理");
            TypeInto(Box(w, "txtEmpID"), "002");
            regtest::Key(Box(w, "txtEmpID"), Qt::Key_F2);
        });
        regtest::Key(Grid(list.get()), Qt::Key_F3);
        ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
        EXPECT_EQ(Prompts(), QStringList{});
        const QStringList ids = Rows(QStringLiteral("select F_ID from %1 where F_EmpID='002'").arg(r.table));
        ASSERT_EQ(ids.size(), 1);
        fresh = FreshRows(r.open, boxes);
        grid::FlexGrid* g = Grid(list.get());
        ASSERT_EQ(g->Rows(), g->FixedRows() + 2);
        QStringList added;
        for (int c = 0; c < g->Cols(); ++c) added << g->TextMatrix(g->Rows() - 1, c);
        EXPECT_EQ(added, fresh.value(ids[0]));
        EXPECT_EQ(added.mid(0, 2), (QStringList{"002", "李四"}));

        // The printout takes the rows as shown.
        QFile::remove(pdf);
        testsupport::PressToolButton(list.get(), "BTN_PRINT");
        QProcess text;
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains("王五")) << printed.toStdString();
        EXPECT_TRUE(printed.contains("李四")) << printed.toStdString();
        EXPECT_FALSE(printed.contains("张三")) << printed.toStdString();
        Sql(QStringLiteral("delete from %1").arg(r.table));
    }
    olvaster::SetPrinterOpener({});
}

// A reason and an approver another program stored with a control character within or at an end (a NUL, a
// tab, a line break: no paste brings one into a box) are kept whole by a save of another change, in every
// register editor: what the user left as opened is written back as read, never cut at the NUL or trimmed.
TEST_F(OwnSaves, AStoredTextHoldingAControlCharacterIsKeptWholeByASaveOfAnotherBox) {
    const char* const reasons[] = {"'ab'||char(0)||'cd'", "char(9)||'看'||char(13,10)||'病'||char(9)"};
    const char* const ratify = "'王'||char(0)||'经理'";
    for (const Register& r : kRegisters) {
        for (const char* reason : reasons) {
            SCOPED_TRACE(std::string(r.name) + " " + reason);
            Sql(QString::fromUtf8(r.insert));
            Sql(QStringLiteral("update %1 set F_Reason=%2,F_Ratify=%3 where F_ID=5")
                    .arg(QLatin1String(r.table), QLatin1String(reason), QLatin1String(ratify)));
            const QString texts = QStringLiteral("select hex(F_Reason),hex(F_Ratify) from %1").arg(r.table);
            const QStringList before = Rows(texts);
            std::unique_ptr<QWidget> list = r.open();
            ShowAll(list.get());
            ASSERT_TRUE(Select(list.get(), 5));
            boxes.Clear();
            // The box changed is the hours, or for field work the start's hour (its one free box is the
            // reason itself).
            const bool hours = QByteArray(r.box) == "txtHour";
            const char* changed = hours ? "txtHour" : "txtTime_0";
            const QString column = hours ? QString::fromLatin1(r.column) : QStringLiteral("F_TimeFr");
            Modify(list.get(), [&](QWidget* w) {
                const QString shown = Box(w, "txtReason")->text();
                EXPECT_TRUE(shown.contains(QChar(0)) || shown.contains(QChar(9))) << "shown as stored";
                TypeInto(Box(w, changed), "7");
                regtest::Key(Box(w, changed), Qt::Key_F2);
            });
            EXPECT_EQ(Prompts(), QStringList{});
            EXPECT_EQ(Rows(texts), before);
            EXPECT_EQ(Rows(QStringLiteral("select %1 from %2").arg(column, QLatin1String(r.table))),
                      QStringList{hours ? "7" : "07:30"});
            Sql(QStringLiteral("delete from %1").arg(r.table));
        }
    }
}
