// Values another program stored that the program finds records by, through the windows that take them: an
// employee number longer than its box, a shift or plan named longer than the column it goes into (beside
// the record its cut name would be), a date written another way or outside what a date box holds, a
// terminal address that is no whole number. Each is compared as stored or told; nothing is cut, rounded or
// text-compared onto another record, and what is stored is read back on a connection of its own.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <functional>
#include <memory>

#include "SettledTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmMCard.h"
#include "core/mdlConst.h"
#include "reference/frmHol.h"
#include "registers/frmJBan.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmLost.h"
#include "registers/frmShou.h"
#include "registers/frmWQin.h"
#include "registers/frmWQinE.h"
#include "roster/frmPDept.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "shell/frmClear.h"
#include "shell/frmEmpL.h"
#include "support/EmployeePicker.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "terminals/frmSetRecordCount.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

// Two employees whose numbers are one once cut to the ten characters of the number boxes and register
// columns: 丙 as the program writes him, 丁 as another program stored him.
const QString kShort = QStringLiteral("E000000000"), kLong = QStringLiteral("E0000000009");

class Matched : public SettledTest {
protected:
    void SetUp() override {
        SettledTest::SetUp();
        frmEmpL::Unload();
        Other(QStringLiteral(
                  "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_CardID, F_IsKQ) VALUES ('%1', '丙十', "
                  "'生产部', 'C90', 1), ('%2', '丁十一', '生产部', 'C91', 1)")
                  .arg(kShort, kLong));
        Other(QStringLiteral("UPDATE T_Emp SET F_IsRatifier=1 WHERE F_EmpID='E01'"));
        Settle();
    }
    void TearDown() override {
        frmEmpL::Unload();
        SettledTest::TearDown();
    }
    // A statement run as another program runs it: on a connection of its own.
    // False when the database refuses it (a failure unless refusal is allowed).
    bool Other(const QString& sql, bool mustTake = true) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        try {
            other.Execute(sql);
            return true;
        } catch (const std::exception& e) {
            if (mustTake) ADD_FAILURE() << sql.toStdString() << ": " << e.what();
            return false;
        }
    }
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    static void Shown(QWidget* w) {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

// The list's own way to open the editor of its current row: 修改, else a double click.
void EditFromList(QWidget* list) {
    if (auto* edit = list->findChild<QAction*>(QStringLiteral("BTN_EDIT")))
        edit->trigger();
    else if (auto* grid = list->findChild<grid::FlexGrid*>())
        grid->DblClick();
}

// ---- The employee picker ----

// A window whose number box a pick fills: how it is opened and readied for the pick, and, for one that
// files something, how it is filled and saved and the table it writes.
struct PickWindow {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> fill;  // none: the window only shows the pick
    const char* table;
};

void RegisterDays(QWidget* f) {
    for (const char* date : {"dtDate", "dtDate_0", "dtDate_1"})
        if (auto* d = f->findChild<ui::DateBox*>(date)) {
            d->setFocus();
            QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d, QStringLiteral("2004-03-10"));
            QTest::keyClick(d, Qt::Key_Tab);
        }
    for (const auto& [box, text] : {std::pair{"txtHour", "2"}, std::pair{"txtTime_0", "08"},
                                    std::pair{"txtTime_2", "17"}, std::pair{"txtTime_1", "05"}})
        if (auto* b = f->findChild<QLineEdit*>(box)) {
            b->setFocus();
            QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(b, QString::fromLatin1(text));
        }
    if (auto* ratify = f->findChild<QComboBox*>("cboRatify"))
        if (ratify->currentText().trimmed().isEmpty() && ratify->count() > 0) ratify->setCurrentIndex(0);
    QTest::mouseClick(requireChild<QPushButton>(f, "cmdSaveClose"), Qt::LeftButton);
}

void ByEmployee(QWidget* f) {
    QTest::mouseClick(requireChild<QRadioButton>(f, "optByEmp"), Qt::LeftButton);
}

const PickWindow kPickWindows[] = {
    {"事假",
     [] {
         auto* f = new frmJiaQE;
         f->LeaveKind = QK_SJ;
         return f;
     },
     RegisterDays, "T_SJ"},
    {"加班", [] { return new frmJBanE; }, RegisterDays, "T_JB"},
    {"外勤", [] { return new frmWQinE; }, RegisterDays, "T_WQ"},
    {"手工输入刷卡", [] { return new frmShou; }, RegisterDays, "T_Trans"},
    {"统计月报表",
     [] {
         auto* f = new frmCalSu;
         QTimer::singleShot(0, f, [f] { ByEmployee(f); });
         return f;
     },
     {},
     nullptr},
    {"考勤明细表",
     [] {
         auto* f = new frmCalLi;
         QTimer::singleShot(0, f, [f] { ByEmployee(f); });
         return f;
     },
     {},
     nullptr},
    {"考勤卡", [] { return new frmMCard; }, {}, nullptr},
};

// 丁 picked: his number is shown whole, or his pick is told naming it and the box keeps no other number;
// nothing is filed under 丙. 丙 picked: filed under his number, nothing told (the path files at all).
TEST_F(Matched, ANumberPickedThatItsBoxCannotHoldIsToldNeverCut) {
    QStringList faults;
    for (const PickWindow& w : kPickWindows) {
        for (const auto& [id, name] :
             {std::pair{kLong, QStringLiteral("丁十一")}, std::pair{kShort, QStringLiteral("丙十")}}) {
            SCOPED_TRACE(std::string(w.name) + " " + id.toStdString());
            Restore();
            testsupport::MsgBoxRecorder rec;
            std::unique_ptr<QWidget> f(w.open());
            Shown(f.get());
            QApplication::processEvents();
            testsupport::PickEmployee(f.get(), name);
            const QString box = requireChild<QLineEdit>(f.get(), "txtEmpID")->text();
            QStringList told;
            for (const ui::MsgBoxCall& c : rec.Calls()) told << c.prompt;
            const bool named = told.join('\n').contains(id);
            const QString where = QString::fromUtf8(w.name) + " " + id + ": ";
            if (box != id && !(named && box.isEmpty()))
                faults << where + "the box shows " + box + ", told: " + told.join(" / ");
            if (id == kShort && !told.isEmpty()) faults << where + "told: " + told.join(" / ");
            if (!w.fill) continue;
            w.fill(f.get());
            const auto filed = [&](const QString& number) {
                return Stored(QStringLiteral("select count(*) from %1 where hex(F_EmpID)=hex('%2')")
                                  .arg(QString::fromLatin1(w.table), number))
                    .value(0)
                    .toInt();
            };
            if (id == kLong && filed(kShort) > 0) faults << where + "filed under " + kShort;
            if (id == kLong && filed(kLong) == 0 && !named)
                faults << where + "nothing filed and nothing told";
            if (id == kShort && filed(kShort) == 0) faults << where + "nothing filed";
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 转存: a rejected swipe of 丁, whose number is longer than the swipes' column, is never filed under 丙's
// number: it is refused naming the column, and stays rejected.
TEST_F(Matched, ARefiledSwipeKeepsTheWholeNumber) {
    Other(QStringLiteral("DELETE FROM T_TransLost"));
    Other(QStringLiteral(
              "INSERT INTO T_TransLost (F_ID, F_LoadDate, F_ErrMsg, F_CardID, F_Date, F_Time, F_EmpID, "
              "F_Name, F_Dept, F_Flag, F_DcuID, F_Door) VALUES (1, '2004-03-02 10:00', '未登记卡', 'C91', "
              "'2004-03-03', '08:01', '%1', '丁十一', '生产部', 1, '1', 'Gate一')")
              .arg(kLong));
    grid::FlexGrid* grid = nullptr;
    std::unique_ptr<QWidget> list = FilledList([] { return new frmLost; }, boxes, grid);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Rows(), grid->FixedRows() + 1);
    ClickShownRow(list.get(), 0);
    boxes.Clear();
    testsupport::PressToolButton(list.get(), QStringLiteral("BTN_SAVE"));
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_TRUE(
        Prompts()[0].endsWith(QStringLiteral("F_EmpID“%1”有11个字符，超过了能保存的10个字符。").arg(kLong)))
        << Prompts()[0].toStdString();
    EXPECT_EQ(Stored("select count(*) from T_Trans where F_CardID='C91'"), QStringList{"0"});
    EXPECT_EQ(Stored("select F_EmpID from T_TransLost"), QStringList{kLong});
}

// ---- Names longer than the column they go into ----

// A shift stored by another program under a name longer than a roster day holds, beside the shift its cut
// name would be, or with a blank at its end beside the shift without it: the shift lists show every entry
// unlike every other, and placed on a day of a roster or a plan, the day names the shift chosen whole, or,
// for the name longer than the day holds, the save is refused naming the day and nothing is written.
TEST_F(Matched, AShiftWhoseNameIsAnothersOnceCutOrTrimmedIsPlacedWhole) {
    for (const char* name : {"ABCDEFGHIJK", "ABCDEFGHIJ", "白班 "})
        Other(QStringLiteral("INSERT INTO T_Shift (F_Name, F_Type) SELECT '%1', F_Type FROM T_Shift WHERE "
                             "F_Name='白班'")
                  .arg(QString::fromUtf8(name)));
    Settle();
    struct Board {
        const char* name;
        std::function<QWidget*()> list;
        const char* row;  // a cell of the list's row to edit
        const char* stored;
    };
    const Board boards[] = {
        {"personal roster", [] { return new frmRostB; }, "E07",
         "select F_D5 from T_Roster where ROSTER_NUM=9"},
        {"plan", [] { return new frmPlan; }, "P月", "select F_D5 from T_PBSet where F_Name='P月'"},
    };
    for (const QString& shift :
         {QStringLiteral("ABCDEFGHIJK"), QStringLiteral("ABCDEFGHIJ"), QStringLiteral("白班 ")}) {
        for (const Board& b : boards) {
            SCOPED_TRACE(std::string(b.name) + " " + shift.toStdString());
            Restore();
            const QStringList before = Stored(QString::fromUtf8(b.stored));
            testsupport::MsgBoxRecorder rec;
            grid::FlexGrid* grid = nullptr;
            std::unique_ptr<QWidget> list = FilledList(b.list, rec, grid);
            const std::vector<QStringList> rows = ShownRows(list.get());
            int row = -1;
            for (int i = 0; i < int(rows.size()) && row < 0; ++i)
                if (rows[i].contains(QString::fromUtf8(b.row))) row = i;
            ASSERT_GE(row, 0);
            ClickShownRow(list.get(), row);
            testsupport::ModalDriver driver([&](QWidget* e) {
                auto* mode = requireChild<QCheckBox>(e, "chkMod");
                if (!mode->isChecked()) QTest::mouseClick(mode, Qt::LeftButton);
                auto* list = requireChild<QComboBox>(e, "cboShift");
                QStringList seen;
                for (int i = 0; i < list->count(); ++i) seen << list->itemText(i).trimmed();
                seen.removeDuplicates();
                EXPECT_EQ(seen.size(), list->count()) << "entries alike: " << seen.join(',').toStdString();
                // The entry of the shift, as stored (the list's data, where it keeps one apart from the
                // text).
                const auto code = [list] {
                    return list->currentData().isValid() ? list->currentData().toString()
                                                         : list->currentText();
                };
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Home);
                for (int i = 0; i < list->count() && code() != shift; ++i)
                    QTest::keyClick(list, Qt::Key_Down);
                ASSERT_EQ(code(), shift);
                QTest::mousePress(requireChild<QLabel>(e, QStringLiteral("imgPlan_4")), Qt::LeftButton);
                QTest::keyClick(e->focusWidget() ? e->focusWidget() : e, Qt::Key_F2);
                if (e->isVisible()) {
                    rec.Answer(ui::vbNo);
                    static_cast<QDialog*>(e)->reject();
                }
            });
            EditFromList(list.get());
            EXPECT_TRUE(driver.Done());
            QStringList told;
            for (const ui::MsgBoxCall& c : rec.Calls()) told << c.prompt;
            const bool tooLong = shift.size() > 10;
            EXPECT_EQ(Stored(QString::fromUtf8(b.stored)), tooLong ? before : QStringList{shift})
                << told.join('\n').toStdString();
            if (tooLong) {
                EXPECT_TRUE(told.contains(
                    QStringLiteral("5日班次超过10个字符，不能保存。请输入不超过10个字符的5日班次！")))
                    << told.join('\n').toStdString();
            }
        }
    }
}

// 按部门排班: a plan named longer than the employees' column keeps, beside the plan its cut name would be, is
// refused naming it; the plan of the cut name itself is given.
TEST_F(Matched, ADepartmentPlanLongerThanTheEmployeesColumnIsRefused) {
    const QString cut(20, QLatin1Char('P')), whole = cut + QLatin1Char('Q');
    Other(QStringLiteral("INSERT INTO T_PBSet (F_Name, F_Type) VALUES ('%1', '月'), ('%2', '月')")
              .arg(cut, whole));
    Settle();
    for (const QString& plan : {whole, cut}) {
        SCOPED_TRACE(plan.toStdString());
        Restore();
        testsupport::MsgBoxRecorder rec;
        frmPDept f;
        Shown(&f);
        auto* dept = requireChild<QComboBox>(&f, "cboDept");
        dept->setCurrentIndex(dept->findText(QStringLiteral("生产部")));
        auto* plans = requireChild<QComboBox>(&f, "cboPBSet");
        plans->setCurrentIndex(plans->findText(plan));
        ASSERT_EQ(plans->currentText(), plan);
        QTest::mouseClick(requireChild<QPushButton>(&f, "cmdSaveClose"), Qt::LeftButton);
        QStringList told;
        for (const ui::MsgBoxCall& c : rec.Calls()) told << c.prompt;
        const QStringList given = Stored("select distinct F_Shift from T_Emp where F_Dept='生产部'");
        if (plan == whole) {
            EXPECT_FALSE(given.contains(cut));
            EXPECT_TRUE(given.contains(whole) || (told.size() == 1 && told[0].contains(whole)))
                << told.join('\n').toStdString();
        } else {
            EXPECT_EQ(given, QStringList{cut});
            EXPECT_EQ(told, QStringList{});
        }
    }
}

// ---- Dates ----

// 清除数据 of a period: only rows dated with a date written as the tables write one, inside the period, go;
// one dated another way stays (told when it may lie in the period or cannot be read at all), also in the
// one message that says the clearing is done.
TEST_F(Matched, ClearingAPeriodDeletesOnlyRowsDatedInsideIt) {
    struct Dated {
        const char* date;
        bool goes;
        bool named;
    };
    const Dated dates[] = {
        {"2026-03-05", true, false},        {"2026-01-05", false, false}, {"2026-1-5", false, false},
        {"2026-01-05 00:00", false, false}, {"2026/1/5", false, false},   {"2026-3-5", false, true},
        {"2026-02-30", false, true},        {"garbage", false, true},     {"2026-03-05 ", false, true},
    };
    const char* days[] = {"T_Trans", "T_TransLost", "T_KQ", "T_WQ"};
    const char* spans[] = {"T_SJ", "T_BJ", "T_XJ", "T_CC", "T_JB"};
    int id = 9000;
    // A table that refuses a text as its date (T_KQ takes no 'garbage') has no such row to keep.
    QSet<QString> refused;
    for (const Dated& d : dates) {
        const QString date = QString::fromLatin1(d.date);
        for (const char* t : days)
            if (!Other(QStringLiteral("INSERT INTO %1 (%2F_EmpID, F_Date) VALUES (%3'Z9', '%4')")
                           .arg(QString::fromLatin1(t),
                                QString::fromLatin1(t) == "T_KQ" ? QString() : QStringLiteral("F_ID, "),
                                QString::fromLatin1(t) == "T_KQ" ? QString() : QString::number(++id) + ", ",
                                date),
                       false))
                refused << QString::fromLatin1(t) + date;
        for (const char* t : spans)
            Other(QStringLiteral(
                      "INSERT INTO %1 (F_ID, F_EmpID, F_DateFr, F_DateTo) VALUES (%2, 'Z9', '%3', '%3')")
                      .arg(QString::fromLatin1(t))
                      .arg(++id)
                      .arg(date));
    }
    Other(
        "INSERT INTO T_MTJ (F_EmpID, F_Year, F_Month) VALUES ('Z9', 2026, 3), ('Z9', 2026, 1), ('Z9', "
        "'2026x', 3)");
    Settle();

    frmClear f;
    Shown(&f);
    for (const auto& [box, text] :
         {std::pair{"dtDate_0", "2026-02-01"}, std::pair{"dtDate_1", "2026-11-30"}}) {
        auto* d = requireChild<ui::DateBox>(&f, box);
        d->setFocus();
        QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d, QString::fromLatin1(text));
        QTest::keyClick(d, Qt::Key_Tab);
    }
    boxes.Clear();
    boxes.Answer(ui::vbOK);
    QTest::mouseClick(requireChild<QPushButton>(&f, "cmdCur"), Qt::LeftButton);
    const QStringList told = Prompts();
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    const QString done = told[1];
    EXPECT_TRUE(done.startsWith(QStringLiteral("清除数据成功！"))) << done.toStdString();
    for (const Dated& d : dates) {
        const QString date = QString::fromLatin1(d.date);
        SCOPED_TRACE(d.date);
        for (const char* t : days)
            EXPECT_EQ(
                Stored(QStringLiteral("select count(*) from %1 where F_EmpID='Z9' and hex(F_Date)=hex('%2')")
                           .arg(QString::fromLatin1(t), date)),
                QStringList{d.goes || refused.contains(QString::fromLatin1(t) + date) ? "0" : "1"})
                << t;
        for (const char* t : spans)
            EXPECT_EQ(Stored(QStringLiteral(
                                 "select count(*) from %1 where F_EmpID='Z9' and hex(F_DateFr)=hex('%2')")
                                 .arg(QString::fromLatin1(t), date)),
                      QStringList{d.goes ? "0" : "1"})
                << t;
        EXPECT_EQ(done.contains(QStringLiteral("“%1”").arg(date)), d.named) << done.toStdString();
    }
    EXPECT_EQ(Stored("select F_Year||'-'||F_Month from T_MTJ where F_EmpID='Z9' order by F_Month, F_Year"),
              (QStringList{"2026-1", "2026x-3"}));
    // Every row left unread is counted, the month row among them, though the message lists only the first.
    int named = 1;
    for (const Dated& d : dates)
        if (d.named)
            for (const char* t : days)
                named += refused.contains(QString::fromLatin1(t) + QString::fromLatin1(d.date)) ? 0 : 1;
    for (const Dated& d : dates) named += d.named ? int(std::size(spans)) : 0;
    EXPECT_TRUE(done.contains(QStringLiteral("以下%1条记录的日期无法读取，未清除：").arg(named)))
        << done.toStdString();
}

// A stored date a date box cannot hold (before 1752-09-14) is shown as stored or told, never as the first
// day the box holds: a save of another field keeps the stored date or is refused with a word.
TEST_F(Matched, ADateOutsideTheDateBoxIsNeverSavedAsTheBoxEnd) {
    struct Row {
        const char* name;
        std::function<QWidget*()> list;
        const char* table;
        const char* column;
        const char* field;  // the box changed before the save
    };
    const Row rows[] = {
        {"事假", [] { return ::Leave(QK_SJ); }, "T_SJ", "F_DateFr", "txtReason"},
        {"事假 end", [] { return ::Leave(QK_SJ); }, "T_SJ", "F_DateTo", "txtReason"},
        {"加班", [] { return new frmJBan; }, "T_JB", "F_DateFr", "txtReason"},
        {"外勤", [] { return new frmWQin; }, "T_WQ", "F_Date", "txtReason"},
        {"节假日", [] { return new frmHol; }, "T_Holiday", "F_DateFr", "txtName"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restore();
        const QString table = QString::fromLatin1(r.table), column = QString::fromLatin1(r.column);
        Other(QStringLiteral("UPDATE %1 SET %2='1700-01-01' WHERE F_ID=1").arg(table, column));
        const QString before =
            Stored(QStringLiteral("select quote(%1) from %2 where F_ID=1").arg(column, table)).value(0);
        ASSERT_EQ(before, "'1700-01-01'");
        testsupport::MsgBoxRecorder rec;
        grid::FlexGrid* grid = nullptr;
        std::unique_ptr<QWidget> list = FilledList(r.list, rec, grid);
        const std::vector<QStringList> shown = ShownRows(list.get());
        int row = -1;
        for (int i = 0; i < int(shown.size()) && row < 0; ++i)
            if (shown[i].contains(QStringLiteral("1700-01-01"))) row = i;
        if (row < 0) {
            EXPECT_FALSE(rec.Calls().empty()) << "not listed and nothing told";
            continue;
        }
        ClickShownRow(list.get(), row);
        rec.Clear();
        testsupport::ModalDriver driver([&](QWidget* e) {
            auto* box = requireChild<QLineEdit>(e, QString::fromLatin1(r.field));
            Type(box, QStringLiteral("7"));
            QTest::keyClick(box, Qt::Key_F2);
            if (e->isVisible()) {
                rec.Answer(ui::vbNo);
                static_cast<QDialog*>(e)->reject();
            }
        });
        EditFromList(list.get());
        EXPECT_TRUE(driver.Done());
        const QString after =
            Stored(QStringLiteral("select quote(%1) from %2 where F_ID=1").arg(column, table)).value(0);
        QStringList told;
        for (const ui::MsgBoxCall& c : rec.Calls()) told << c.prompt;
        EXPECT_EQ(after, before) << told.join('\n').toStdString();
        EXPECT_TRUE(told.join('\n').contains(QStringLiteral("1700-01-01"))) << told.join('\n').toStdString();
    }
}

// ---- Terminals ----

// 考勤机记录总数设置: an address no terminal has is named as stored, nothing sent; never rounded or cut onto
// another terminal.
TEST_F(Matched, TheRecordCountDialogNamesAnAddressNoTerminalHas) {
    for (const char* odd : {"4.6", "2x", "0", "300", "NULL", "''"}) {
        SCOPED_TRACE(odd);
        Restore();
        const QString literal = QString::fromLatin1(odd);
        Other(QStringLiteral("UPDATE T_KQJ SET F_Address=%1 WHERE F_Name='Gate一'")
                  .arg(literal == "NULL" || literal == "''" ? literal : "'" + literal + "'"));
        testsupport::MsgBoxRecorder rec;
        frmSetRecordCount f;
        Shown(&f);
        auto* pos = requireChild<QComboBox>(&f, "cboPos");
        pos->setCurrentIndex(pos->findText(QStringLiteral("Gate一")));
        ASSERT_EQ(pos->currentText(), QStringLiteral("Gate一"));
        Type(requireChild<QLineEdit>(&f, "txtRecordCount"), QStringLiteral("300"));
        QTest::mouseClick(requireChild<QPushButton>(&f, "cmdSetRecordCount"), Qt::LeftButton);
        QStringList told;
        for (const ui::MsgBoxCall& c : rec.Calls()) told << c.prompt;
        const QString shown = literal == "NULL" || literal == "''" ? QStringLiteral("地址（没有值）")
                                                                   : QStringLiteral("地址“%1”").arg(literal);
        EXPECT_EQ(told, QStringList{QStringLiteral("考勤机[Gate一]的%1无法读取，命令未发送。请修改该考勤机，"
                                                   "地址应为1到255之间的整数。")
                                        .arg(shown)});
    }
}

}  // namespace
