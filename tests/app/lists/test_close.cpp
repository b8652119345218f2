// Closing a window that lists many rows: the window goes at once, and what its grid held is freed off the
// window thread, every cell and the recordset, so closing holds nothing up however many rows it listed.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <functional>

#include "ListTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "reference/frmEmp.h"
#include "registers/frmJBan.h"
#include "registers/frmShua.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class CloseList : public ListTest {
public:
    // A list shown with every row through its refresh, as the user asks for it.
    template <class List>
    QWidget* ShowAll() {
        auto* l = new List;
        boxes.Answer(ui::vbYes);
        l->show();
        requireChild<QAction>(l, "BTN_REFRESH")->trigger();
        return l;
    }
};

QString Numbered(int count, const QString& insert) {
    return QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ")
               .arg(count) +
           insert;
}

// Each kind of list that lists many rows, with 25,000 of them, closed by its close button while the grids'
// releasing thread is busy: the window is gone when the close returns, its cells and recordset still held
// for that thread (not freed on the window thread), and freed once it gets to them.
TEST_F(CloseList, ALargeListClosesAtOnceAndItsRowsAreFreedOffTheWindowThread) {
    constexpr int kRows = 25000;
    struct Case {
        const char* what;
        QString fill;
        std::function<QWidget*(CloseList&)> open;
    } cases[] = {
        {"daily records",
         Numbered(kRows,
                  "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType) select 'E'||(i/31),'员工'||i,"
                  "'生产部',date('2025-01-01','+'||(i%31)||' days'),'上班' from n"),
         [](CloseList& t) { return t.ShowAll<frmKQ>(); }},
        {"monthly statistics",
         Numbered(kRows,
                  "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept) select 2000+i/12,i%12+1,"
                  "'E'||i,'员工'||i,'生产部' from n"),
         [](CloseList& t) { return t.ShowAll<frmMTJ>(); }},
        {"accepted swipes",
         Numbered(kRows,
                  "insert into T_Trans(F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) select "
                  "date('2025-01-01','+'||(i/100)||' days'),'08:00','C'||i,'E'||i,'员工'||i,'生产部' from n"),
         [](CloseList& t) { return t.ShowAll<frmShua>(); }},
        {"overtime register",
         Numbered(kRows,
                  "insert into T_JB(F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason) select "
                  "'E01',date('2000-01-01','+'||i||' days'),'18:00',date('2000-01-01','+'||i||' days'),"
                  "'20:00',2,'赶工'||i from n"),
         [](CloseList& t) { return t.ShowAll<frmJBan>(); }},
        {"employees",
         Numbered(kRows,
                  "insert into T_Emp(F_EmpID,F_Name,F_Dept) select 'N'||substr('0000'||i,-5),'员工'||i,"
                  "'生产部' from n"),
         [](CloseList&) -> QWidget* {
             auto* l = new frmEmp;
             l->show();
             return l;
         }},
    };
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E01','张三','生产部',1)");
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    ASSERT_TRUE(releaser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(c.fill);
        QPointer<QWidget> list = c.open(*this);
        // As the main window opens it: closing unloads it.
        list->setAttribute(Qt::WA_DeleteOnClose);
        auto* g = requireChild<grid::FlexGrid>(list.data(), "msfGrid");
        ASSERT_GE(g->Rows() - g->FixedRows(), kRows);
        // A cell's text, shared with the grid (and the recordset of a bound grid) while they hold it.
        const QString cell = g->TextMatrix(g->Rows() - 1, 1);
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_FALSE(cell.isDetached());
        const std::weak_ptr<ado::Recordset> rs = g->Recordset();

        // The releasing thread kept busy until the window is closed.
        QSemaphore gate;
        releaser->start([&gate] { gate.acquire(); });
        testsupport::PressToolButton(list.data(), "BTN_CLOSE");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(list.isNull());
        EXPECT_FALSE(cell.isDetached()) << "the cells were freed on the window thread";
        gate.release();
        ASSERT_TRUE(releaser->waitForDone(30000));
        EXPECT_TRUE(cell.isDetached()) << "a cell is never freed";
        EXPECT_TRUE(rs.expired());
        delete list.data();
    }
}

}  // namespace
