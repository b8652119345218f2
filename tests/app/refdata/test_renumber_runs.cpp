// A renumbered employee keeps his attendance: the daily and monthly runs give after the renumbering what
// they gave before it, under the new number and once per person.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/calc/CalcFixture.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "shell/frmEmpL.h"
#include "shell/modPublic.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// Unlike the reference fixtures, this one starts the program over the calc fixture's folder and
// connection, so the employee window and the daily and monthly runs work on the same database.
class RenumberRuns : public calctest::CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        testsupport::StartProgramIn(*folder, &conn);
    }
    // The window and the employee list go first, then the program, and then the calc fixture.
    void TearDown() override {
        list.reset();
        frmEmpL::Unload();
        testsupport::EndProgram();
        CalcTest::TearDown();
    }

    // The daily run covers 2004-02-29 to 2004-03-14 and the monthly run March 2004; the test stops
    // if either run reports not Ok.
    void Runs() {
        ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
        ASSERT_TRUE(MakeMonthlyRun().Run(2004, 3, CalcScope{}).Ok);
    }
    // The rows as texts, the old number written as the new one, in a fixed order.
    static QStringList Renamed(QStringList rows) {
        // Only 'F_EmpID=E01 ', including the blank after it, is replaced, so a longer number that
        // starts with E01 is left alone. Sorting removes any difference in row order.
        for (QString& r : rows) r.replace("F_EmpID=E01 ", "F_EmpID=E91 ");
        rows.sort();
        return rows;
    }
    QStringList Seen(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }

    std::unique_ptr<frmEmp> list;
    testsupport::MsgBoxRecorder boxes;
};

}  // namespace

TEST_F(RenumberRuns, DailyAndMonthlyRunsGiveTheSameResultsUnderTheNewNumber) {
    Runs();
    // The results before renumbering, already rewritten as E91, are what the runs must give
    // afterwards.
    const QStringList daily = Renamed(KQTable(false));
    const QStringList monthly = Renamed(MTJTable(false));
    // E01 must have monthly rows, otherwise the later comparison would pass with nothing carried
    // over.
    ASSERT_FALSE(Seen("select F_EmpID from T_MTJ where F_EmpID='E01'").isEmpty());

    list = std::make_unique<frmEmp>();
    list->resize(1000, 520);
    list->show();
    auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
    int row = -1;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (g->TextMatrix(r, 0) == "E01") row = r;
    // Also fails when E01 is missing, since row then stays -1.
    ASSERT_GT(row, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(g->Model()->ToViewRow(row), 0)).center());
    // The editor callback replaces the code with E91, sets Yes for the renumbering question, and
    // saves with F2.
    testsupport::ModalDriver editor([&](QWidget* w) {
        auto* e = qobject_cast<frmEmpE*>(w);
        ASSERT_NE(e, nullptr);
        QApplication::setActiveWindow(e);
        auto* code = requireChild<QLineEdit>(e, "txtCode");
        code->setFocus();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, "E91");
        boxes.Answer(ui::vbYes);
        QTest::keyClick(code, Qt::Key_F2);
    });
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(editor.Done());
    // The single box is the renumbering question; no refusal appeared.
    ASSERT_EQ(boxes.Count(), 1);

    Runs();
    EXPECT_EQ(Renamed(KQTable(false)), daily);
    EXPECT_EQ(Renamed(MTJTable(false)), monthly);
    // One monthly row per person.
    EXPECT_EQ(Seen("select F_EmpID,count(*) from T_MTJ where F_Year=2004 and F_Month=3 and F_EmpID in "
                   "('E01','E91') group by F_EmpID"),
              QStringList{"E91|1"});
    // No daily rows remain under the old number after the second run.
    EXPECT_TRUE(Seen("select F_EmpID from T_KQ where F_EmpID='E01'").isEmpty());
}
