// Reference names as the runs and editors meet them while another workstation changes them: a running
// program's daily run uses the names stored now, employees it cannot place are named, and a rotation code
// and a roster plan never share a name, since employees name either in one column.
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "ado/Error.h"
#include "ado/JetSql.h"
#include "app/calc/CalcFixture.h"
#include "calc/modCalc.h"
#include "core/KeyReferences.h"
#include "core/clsPBSet.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "roster/frmPDept.h"
#include "roster/frmPlanE.h"
#include "shell/frmEmpL.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/Widgets.h"
#include "ui/ResString.h"

using testsupport::requireChild;

namespace {

class Names : public calctest::CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        testsupport::StartProgramIn(*folder, &conn);
        gRestName = ui::LoadResString(100);
        gWorkHours = 8;
    }
    void TearDown() override {
        frmEmpL::Unload();
        testsupport::EndProgram();
        CalcTest::TearDown();
    }

    // The process connection of the workstation being played.
    static void Use(ado::Connection& c) {
        gConn = std::shared_ptr<ado::Connection>(&c, [](ado::Connection*) {});
    }

    QStringList Seen(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }

    // 科室部门设置 or 轮值组合 → the item's row → 修改 (or 增加 when from is empty) → the name → 保存关闭, as
    // a user does. Returns the messages the save gave; a refused save is abandoned.
    QStringList SaveItem(int table, const QString& from, const QString& to) {
        frmIList list;
        EXPECT_TRUE(forms::SetMembers(&list, {{"IsEditMode", true}, {"TableIndex", table}}));
        list.resize(700, 400);
        list.show();
        grid::FlexGrid* g = list.Grid();
        if (!from.isEmpty()) {
            int row = -1;
            for (int r = g->FixedRows(); r < g->Rows(); ++r)
                if (g->TextMatrix(r, 0) == from) row = r;
            EXPECT_GT(row, 0) << from.toStdString();
            if (row < 0) return {};
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(g->Model()->ToViewRow(row), 0)).center());
        }
        QStringList said;
        testsupport::ModalDriver editor([&](QWidget* w) {
            auto* e = qobject_cast<frmItem*>(w);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            auto* name = requireChild<QLineEdit>(e, "txtName");
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            name->insert(to);  // typed through the input method
            const int before = boxes.Count();
            QTest::keyClick(name, Qt::Key_F2);
            for (int i = before; i < boxes.Count(); ++i) said << boxes.Calls()[i].prompt;
            if (e->isVisible()) {
                boxes.Answer(ui::vbNo);  // not saved: leave without saving
                QTest::keyClick(name, Qt::Key_Escape);
            }
        });
        requireChild<QPushButton>(&list, from.isEmpty() ? "cmdAdd" : "cmdModify")->click();
        EXPECT_TRUE(editor.Done());
        list.close();
        return said;
    }

    // The roster-plan editor adding a plan (from empty) or renaming one, saved with 保存关闭.
    QStringList SavePlan(const QString& from, const QString& to) {
        frmPlanE editor;
        editor.mIN_ISSENDMSG = true;
        editor.mIN_ISEDIT = !from.isEmpty();
        editor.mIN_NAME = from;
        editor.mIN_TYPE = from.isEmpty() ? QString() : QStringLiteral("周");
        editor.show();
        QApplication::setActiveWindow(&editor);
        auto* name = requireChild<QLineEdit>(&editor, "txtName");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        name->insert(to);  // typed through the input method
        const int before = boxes.Count();
        requireChild<QPushButton>(&editor, "cmdSaveClose")->click();
        QStringList said;
        for (int i = before; i < boxes.Count(); ++i) said << boxes.Calls()[i].prompt;
        return said;
    }

    void Plan(const QString& name) {
        Exec(QStringLiteral("insert into T_PBSet(F_Name,F_Type,F_Mon) values(%1,'周','白班')")
                 .arg(ado::Quote(name)));
    }

    testsupport::MsgBoxRecorder boxes;
    QWidget dialog;
};

// Workstation A is running; workstation B renames 生产部 and the rotation code A组 through its windows.
// A's daily run, without a restart, stores what a program started afterwards stores.
TEST_F(Names, RenamesOnAnotherWorkstationReachARunningProgramsDailyRun) {
    LoadItemLists();  // A starts
    const std::vector<ItemRec> depts = gDeptList, codes = gRostCodeList;

    ado::Connection b;
    b.Open(folder->DbPath(), testsupport::TestDbKey());
    Use(b);
    EXPECT_TRUE(SaveItem(C_ITEM_DEPT, "生产部", "制造部").isEmpty());
    EXPECT_TRUE(SaveItem(C_ITEM_ROSTCODE, "A组", "C组").isEmpty());
    ASSERT_EQ(Seen("select F_EmpID,F_Dept,F_Shift from T_Emp where F_EmpID in ('E02','E03') order by 1"),
              (QStringList{"E02|制造部|C组", "E03|制造部|X组"}));
    // The two programs share nothing but the database: A still holds the lists it loaded at its start
    // (B's lists reloaded the globals of this one process when they closed).
    gDeptList = depts;
    gRostCodeList = codes;

    // What a program started now would find: the database file as it stands (no transaction is open).
    const QString freshPath = folder->Path("fresh.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), freshPath));

    Use(conn);
    boxes.Clear();
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-02-29", "2004-03-14", CalcScope{}));
    EXPECT_EQ(boxes.Count(), 0);

    ado::Connection fresh;
    fresh.Open(freshPath, testsupport::TestDbKey());
    Use(fresh);
    LoadItemLists();
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-02-29", "2004-03-14", CalcScope{}));
    Use(conn);

    const QString all = QStringLiteral("select * from T_KQ order by F_ID");
    const QStringList running = testsupport::QueryRows(b, all);
    EXPECT_EQ(running, testsupport::QueryRows(fresh, all));
    // Not vacuous: E02 follows his rotation code's roster (one day), E03 his department's (two days).
    EXPECT_EQ(testsupport::QueryRows(b,
                                     "select F_EmpID,F_Date,F_Dept,F_Shift from T_KQ where F_EmpID in "
                                     "('E02','E03') order by 1,2"),
              (QStringList{"E02|2004-03-01|制造部|白班", "E03|2004-03-01|制造部|公休",
                           "E03|2004-03-02|制造部|白班"}));
}

// Many employees the run cannot place: the box that names them, shown for real, fits the screen's
// available geometry with its button on it, and its whole text (as the run words it) scrolls into view.
TEST_F(Names, ALongListOfLeftOutEmployeesFitsTheScreen) {
    Exec("DELETE FROM T_ROSTER WHERE ROSTER_NUM=5");  // no company roster: 行政部 places nobody
    // A department whose long name each reason repeats, so that every line wraps.
    const QString dept = QStringLiteral("后勤保障与综合行政事务管理中心第二分部临时派驻人员安置协调办公室");
    for (int i = 1; i <= 40; ++i)
        Exec(QStringLiteral("INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES ('L%1','员工%1',%2,1)")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(ado::Quote(dept)));
    QString recorded;
    {
        testsupport::MsgBoxRecorder inner;
        ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{}));
        ASSERT_EQ(inner.Count(), 1);
        recorded = inner.Last().prompt;
    }
    ASSERT_TRUE(recorded.startsWith("以下41名员工未计算")) << recorded.toStdString();
    // The same run again with no recorder: the real box, answered as a user does once the run's own wait
    // window has gone.
    const ui::MsgBoxHandler recorder = ui::SetMsgBoxHandler({});
    QString shownText;
    bool fits = false, buttonOnScreen = false, scrolls = false;
    int answered = 0;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || qobject_cast<frmMsg*>(w)) return;
        ++answered;
        const QRect screen = w->screen()->availableGeometry();
        fits = screen.contains(w->frameGeometry());
        if (auto* text = w->findChild<QPlainTextEdit*>("txtMessage")) {
            shownText = text->toPlainText();
            scrolls = text->verticalScrollBar()->maximum() > 0;
        }
        QAbstractButton* ok = nullptr;
        if (auto* row = w->findChild<QDialogButtonBox*>()) ok = row->button(QDialogButtonBox::Ok);
        if (auto* box = qobject_cast<QMessageBox*>(w)) ok = box->button(QMessageBox::Ok);
        if (!ok) {
            w->close();
            return;
        }
        buttonOnScreen = ok->isVisible() && screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    user.start();
    const bool ran = CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{});
    user.stop();
    ui::SetMsgBoxHandler(recorder);
    EXPECT_TRUE(ran);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(fits) << "the box runs off the screen";
    EXPECT_TRUE(buttonOnScreen);
    EXPECT_TRUE(scrolls) << "the text does not scroll";
    EXPECT_EQ(shownText, recorded) << "the text as the run words it, whole";
}

// An employee whose department no longer exists and whom no roster places is named, not skipped; a number
// that is gone by the time the run reaches it gets no rows and is named too.
TEST_F(Names, EmployeesARunCannotPlaceAreNamed) {
    Exec("DELETE FROM T_ROSTER WHERE ROSTER_NUM=5");  // no company roster: 行政部 was E04's only way in
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              "以下1名员工未计算，他们原有的记录保持不变，不是本次计算的结果：\nE04 "
              "赵六：部门“行政部”不存在，找不到该员工的排班");
    EXPECT_EQ(boxes.Last().title, "计算和生成考勤明细报表");
    EXPECT_TRUE(Seen("select F_ID from T_KQ where F_EmpID='E04'").isEmpty());
    // E07 has a department and a rotation code that exist but no roster: no days, as the rosters say.
    EXPECT_TRUE(Seen("select F_ID from T_KQ where F_EmpID='E07'").isEmpty());

    // The list was read before another workstation renumbered E02 to E92 (rows carried with him) and
    // renamed 生产部; the run's first transaction begins after that.
    int64_t version = -1;
    const std::vector<EmpInfo> listed = SelectEmployees(conn, CalcScope{}, &version);
    ASSERT_GE(version, 0);
    {
        ado::Connection b;
        b.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Transaction tx(b);
        b.Execute("update T_Emp set F_EmpID='E92' where F_EmpID='E02'");
        KeyReferences::CarryEmployeeId(b, "E02", "E92");
        b.Execute("update T_Dept set F_Name='制造部' where F_Name='生产部'");
        KeyReferences::CarryDeptName(b, "生产部", "制造部");
        tx.Commit();
    }
    const QStringList e92 = Seen("select * from T_KQ where F_EmpID='E92' order by F_ID");
    ASSERT_FALSE(e92.isEmpty());
    const CalcOutcome out = MakeDailyRun().Run("2004-03-01", "2004-03-14", listed, {}, version);
    EXPECT_TRUE(out.Ok);
    EXPECT_TRUE(Seen("select F_ID from T_KQ where F_EmpID='E02'").isEmpty());
    EXPECT_EQ(Seen("select * from T_KQ where F_EmpID='E92' order by F_ID"), e92);
    QStringList leftOut;
    for (const LeftOutEmployee& e : out.LeftOut) leftOut << e.EmpID + " " + e.Reason;
    EXPECT_EQ(leftOut, (QStringList{"E02 员工编号已不存在（已被改号或删除）",
                                    "E04 部门“行政部”不存在，找不到该员工的排班"}));
    // E03 is placed by his department's roster under its new name (dept id 1 kept), and the rows say so.
    EXPECT_EQ(Seen("select F_Date,F_Dept,F_Shift from T_KQ where F_EmpID='E03' order by 1"),
              (QStringList{"2004-03-01|制造部|公休", "2004-03-02|制造部|白班"}));
}

// A list read before another workstation renumbered E03 to e03 (only the capitals change, rows carried):
// the run writes his rows, new and rewritten, under the number as it is stored now, on either path.
TEST_F(Names, ARunWritesANumberRenumberedInOtherCapitalsAsStoredNow) {
    struct Case {
        const char* run;
        const char* table;
    } cases[] = {{"daily", "T_KQ"}, {"monthly", "T_MTJ"}};
    bool lower = false;
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.run).arg(path == CalcPath::Fast ? "fast" : "reference")
                             .toStdString());
            const bool daily = QByteArray(c.run) == "daily";
            // Each case renumbers the other way round from the one before.
            const QString from = lower ? "e03" : "E03", to = lower ? "E03" : "e03";
            lower = !lower;
            // Rows of his from an earlier run, so the run rewrites some and adds others.
            if (daily)
                ASSERT_TRUE(MakeDailyRun(path).Run("2004-03-01", "2004-03-01", CalcScope{}).Ok);
            else
                ASSERT_TRUE(MakeMonthlyRun(path).Run(2004, 3, CalcScope{}).Ok);
            int64_t version = -1;
            const std::vector<EmpInfo> listed = SelectEmployees(conn, CalcScope{}, &version);
            {
                ado::Connection b;
                b.Open(folder->DbPath(), testsupport::TestDbKey());
                ado::Transaction tx(b);
                b.Execute("update T_Emp set F_EmpID=" + ado::Quote(to) + " where F_EmpID=" + ado::Quote(from));
                KeyReferences::CarryEmployeeId(b, from, to);
                tx.Commit();
            }
            const CalcOutcome out =
                daily ? MakeDailyRun(path).Run("2004-03-01", "2004-03-14", listed, {}, version)
                      : MakeMonthlyRun(path).Run(2004, 3, listed, {}, version);
            ASSERT_TRUE(out.Ok) << out.Error.toStdString();
            const QStringList spelt =
                Seen(QStringLiteral("select distinct F_EmpID from %1 where F_EmpID='E03'").arg(c.table));
            EXPECT_EQ(spelt, QStringList{to});
            if (daily) {  // not vacuous: he has rows beyond the first day's
                EXPECT_EQ(Seen("select count(*) from T_KQ where F_EmpID='E03'"), QStringList{"2"});
            }
        }
    }
}

// An employee's department or rotation code spelt in other capitals than the item (a case-only rename that
// an editor opened before it did not see) is the same item, as the database and the rename's carrying
// find it: the run places him by its roster and does not name him as left out.
TEST_F(Names, ANameInOtherCapitalsIsTheSameItemToTheRun) {
    Exec("update T_Dept set F_Name='Line1' where F_ID=1");
    Exec("update T_Emp set F_Dept='LINE1 ' where F_EmpID='E03'");
    Exec("update T_Emp set F_Shift='a组' where F_EmpID='E02'");
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Exec("delete from T_KQ");
        const CalcOutcome out = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{});
        ASSERT_TRUE(out.Ok) << out.Error.toStdString();
        QStringList leftOut;
        for (const LeftOutEmployee& e : out.LeftOut) leftOut << e.EmpID + " " + e.Reason;
        EXPECT_EQ(leftOut, QStringList());
        // E02 by his rotation code's roster (one day), E03 by his department's (two days).
        EXPECT_EQ(Seen("select F_EmpID,F_Date,F_Shift from T_KQ where F_EmpID in ('E02','E03') order by 1,2"),
                  (QStringList{"E02|2004-03-01|白班", "E03|2004-03-01|公休", "E03|2004-03-02|白班"}));
    }
}

// The dialog chose 生产部 (or E02) from lists filled when it opened; another workstation renamed
// (renumbered) it since: the run is refused with a word instead of running over nobody.
TEST_F(Names, AScopeRenamedSinceTheDialogOpenedIsRefused) {
    {
        ado::Connection b;
        b.Open(folder->DbPath(), testsupport::TestDbKey());
        b.Execute("update T_Dept set F_Name='制造部' where F_Name='生产部'");
        KeyReferences::CarryDeptName(b, "生产部", "制造部");
        b.Execute("update T_Emp set F_EmpID='E92' where F_EmpID='E02'");
    }
    struct Case {
        CalcScope scope;
        CalcInput input;
        const char* message;
    } cases[] = {
        {{CalcScope::DEPT, "生产部"},
         CalcInput::Dept,
         "部门“生产部”已不存在（可能已被改名或删除），请重新选择部门。"},
        {{CalcScope::EMP, "E02"},
         CalcInput::EmpID,
         "员工编号“E02”已不存在（可能已被改号或删除），请重新输入。"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        CalcInput refused = CalcInput::None;
        EXPECT_FALSE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", c.scope, &refused));
        EXPECT_EQ(refused, c.input);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
        EXPECT_FALSE(CalcMonthStat(&dialog, "2004", "3", c.scope, &refused));
        EXPECT_EQ(boxes.Count(), 2);
    }
    EXPECT_EQ(Seen("select count(*) from T_KQ"), QStringList{"1"});  // the row kept by hand
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", {CalcScope::DEPT, "制造部"}));
    EXPECT_EQ(Seen("select distinct F_EmpID from T_KQ where F_Dept='制造部' order by 1"),
              (QStringList{"E01", "E03", "E92"}));
}

TEST_F(Names, APlanAndARotationCodeNeverShareANewName) {
    Plan("周计划");
    const QString planTaken = KeyReferences::ShiftNameTakenText(KeyReferences::ShiftKind::Plan, "A组");
    const QString codeTaken = KeyReferences::ShiftNameTakenText(KeyReferences::ShiftKind::RostCode, "周计划");
    EXPECT_TRUE(planTaken.contains("“A组”已是轮值组合的名称"));
    EXPECT_TRUE(codeTaken.contains("“周计划”已是排班计划的名称"));
    struct Case {
        const char* what;
        std::function<QStringList()> save;
        QString refusal;
    } cases[] = {
        {"add a plan", [&] { return SavePlan("", "A组"); }, planTaken},
        {"rename a plan", [&] { return SavePlan("周计划", "A组"); }, planTaken},
        {"add a rotation code", [&] { return SaveItem(C_ITEM_ROSTCODE, "", "周计划"); }, codeTaken},
        {"rename a rotation code", [&] { return SaveItem(C_ITEM_ROSTCODE, "B组", "周计划"); }, codeTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.save(), QStringList{c.refusal});
    }
    EXPECT_EQ(Seen("select F_Name from T_PBSet order by F_Name"), QStringList{"周计划"});
    EXPECT_EQ(Seen("select F_ID,F_Name from T_RostCode order by F_ID"), (QStringList{"1|A组", "2|B组"}));
    EXPECT_EQ(Seen("select F_Shift from T_Emp where F_EmpID in ('E02','E07') order by F_EmpID"),
              (QStringList{"A组", "B组"}));
    // Other names still save.
    EXPECT_TRUE(SavePlan("周计划", "周计划二").isEmpty());
    EXPECT_TRUE(SaveItem(C_ITEM_ROSTCODE, "B组", "D组").isEmpty());
    EXPECT_EQ(Seen("select F_Name from T_PBSet"), QStringList{"周计划二"});
    EXPECT_EQ(Seen("select F_Shift from T_Emp where F_EmpID='E07'"), QStringList{"D组"});
}

// A database made before names were kept apart holds plan A组 beside rotation code A组, and E02 carries
// A组: whose he is cannot be told, so neither is renamed and his days stay as they were. A plan whose
// name no rotation code has is told by its name, and its employees follow its rename.
TEST_F(Names, OnADatabaseHoldingBothNamesARenameLeavesTheOthersEmployeesAlone) {
    Plan("A组");
    Plan("丙");
    Exec("update T_Emp set F_Shift='丙' where F_EmpID='E04'");
    ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    const QString all = QStringLiteral("select * from T_KQ order by F_ID");
    const QStringList days = Seen(all);
    // E02 follows rotation code A组's roster: one day.
    ASSERT_EQ(Seen("select F_Date,F_Shift from T_KQ where F_EmpID='E02'"), QStringList{"2004-03-01|白班"});

    const QString ambiguous = KeyReferences::AmbiguousShiftText("A组", 1);
    EXPECT_TRUE(ambiguous.contains("无法分辨")) << ambiguous.toStdString();
    EXPECT_EQ(SavePlan("A组", "乙"), QStringList{ambiguous});
    EXPECT_EQ(SaveItem(C_ITEM_ROSTCODE, "A组", "C组"), QStringList{ambiguous});
    // Any other caller of the classes meets the same refusal inside the write.
    {
        clsPBSet plan;
        static_cast<ClsBase&>(plan).HConnect(&conn);
        plan.FKey("A组");
        plan.FName("乙");
        plan.FType("周");
        QString err;
        EXPECT_EQ(static_cast<ClsBase&>(plan).Update(err, 0), DB_UPDERR);
        EXPECT_TRUE(err.startsWith(ambiguous)) << err.toStdString();
    }
    EXPECT_EQ(Seen("select F_Name from T_PBSet order by F_Name"), (QStringList{"A组", "丙"}));
    EXPECT_EQ(Seen("select F_Name from T_RostCode where F_ID=1"), QStringList{"A组"});

    EXPECT_TRUE(SavePlan("丙", "丁").isEmpty());
    EXPECT_EQ(Seen("select F_EmpID,F_Shift from T_Emp where F_Shift<>'' order by 1"),
              (QStringList{"E02|A组", "E03|X组", "E04|丁", "E07|B组"}));

    ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    EXPECT_EQ(Seen(all), days);
}

// The employee editor and the plan-by-department dialog fill their lists when they open; a department,
// rotation code or plan chosen there that another workstation renamed since is not written.
TEST_F(Names, AnEditorWritesNoNameRenamedSinceItsListsWereFilled) {
    Plan("周计划");
    auto renameElsewhere = [this](const char* table, const char* from, const char* to) {
        ado::Connection b;
        b.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Transaction tx(b);
        b.Execute(QStringLiteral("update %1 set F_Name='%2' where F_Name='%3'")
                      .arg(QString::fromLatin1(table), QString::fromUtf8(to), QString::fromUtf8(from)));
        if (QString::fromLatin1(table) == "T_Dept")
            KeyReferences::CarryDeptName(b, QString::fromUtf8(from), QString::fromUtf8(to));
        else
            KeyReferences::CarryEmployeeShift(b, QString::fromUtf8(from), QString::fromUtf8(to));
        tx.Commit();
    };
    const QStringList employees = Seen("select * from T_Emp order by F_EmpID");

    frmEmp list;
    list.resize(1000, 520);
    list.show();
    struct Case {
        const char* table;
        const char* from;
        const char* to;
        const char* box;
        const char* message;
    } cases[] = {
        {"T_Dept", "质检部", "品管部", "cboDept",
         "部门“质检部”已不存在（可能已被改名或删除），请重新选择！"},
        {"T_RostCode", "B组", "D组", "cboPBSet",
         "轮值组合“B组”已不存在（可能已被改名或删除），请重新选择！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        testsupport::ModalDriver editor([&](QWidget* w) {
            auto* e = qobject_cast<frmEmpE*>(w);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            renameElsewhere(c.table, c.from, c.to);
            auto* box = requireChild<QComboBox>(e, c.box);
            box->setCurrentIndex(box->findText(QString::fromUtf8(c.from)));
            ASSERT_GE(box->currentIndex(), 0);
            requireChild<QLineEdit>(e, "txtCode")->setText("E50");
            requireChild<QLineEdit>(e, "txtName")->setText("吴十");
            boxes.Clear();
            requireChild<QPushButton>(e, "cmdSaveClose")->click();
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
            EXPECT_EQ(e->focusWidget(), box);
            boxes.Answer(ui::vbNo);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QTest::keyClick(requireChild<grid::FlexGrid>(&list, "msfGrid"), Qt::Key_F3);
        EXPECT_TRUE(editor.Done());
    }
    EXPECT_TRUE(Seen("select F_EmpID from T_Emp where F_EmpID='E50'").isEmpty());

    frmPDept assign;
    assign.show();
    renameElsewhere("T_PBSet", "周计划", "周计划二");
    auto* dept = requireChild<QComboBox>(&assign, "cboDept");
    auto* plan = requireChild<QComboBox>(&assign, "cboPBSet");
    dept->setCurrentIndex(dept->findText("生产部"));
    plan->setCurrentIndex(plan->findText("周计划"));
    ASSERT_GE(plan->currentIndex(), 0);
    boxes.Clear();
    requireChild<QPushButton>(&assign, "cmdSaveClose")->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "排班计划“周计划”已不存在（可能已被改名或删除），请重新选择！");
    EXPECT_TRUE(Seen("select F_EmpID from T_Emp where F_Shift='周计划' or F_Shift='周计划二'").isEmpty());
    // Nothing but the renames themselves changed the employees.
    QStringList renamed = employees;
    for (QString& r : renamed) r.replace("质检部", "品管部").replace("|B组|", "|D组|");
    EXPECT_EQ(Seen("select * from T_Emp order by F_EmpID"), renamed);
}

// A rename that changes only the case of a rotation code's Latin letters is the same item renamed: its
// employees follow it, and no other kind is suspected.
TEST_F(Names, ARenameChangingOnlyTheCaseCarriesToItsEmployees) {
    EXPECT_EQ(SaveItem(C_ITEM_ROSTCODE, "B组", "b组"), QStringList{});
    EXPECT_EQ(Seen("select F_Name from T_RostCode where F_ID=2"), QStringList{"b组"});
    EXPECT_EQ(Seen("select F_Shift from T_Emp where F_EmpID='E07'"), QStringList{"b组"});
    Plan("p计划");
    Exec("update T_Emp set F_Shift='p计划' where F_EmpID='E04'");
    EXPECT_EQ(SavePlan("p计划", "P计划"), QStringList{});
    EXPECT_EQ(Seen("select F_Name from T_PBSet"), QStringList{"P计划"});
    EXPECT_EQ(Seen("select F_Shift from T_Emp where F_EmpID='E04'"), QStringList{"P计划"});
}

}  // namespace
