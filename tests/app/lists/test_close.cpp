// Closing a window that lists many rows: the window goes at once, and what its grid held is freed off the
// window thread, every cell and the recordset, so closing holds nothing up however many rows it listed.
// The same holds for the rows a list lets go of when another list replaces them (a refresh, the list a run
// shows).
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <functional>

#include "ListTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "calc/modCalcForms.h"
#include "calc/modCalcWindows.h"
#include "reference/frmEmp.h"
#include "registers/frmJBan.h"
#include "registers/frmShua.h"
#include "shell/modForms.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class CloseList : public ListTest {
public:
    // A list shown with every row through its refresh, as the user asks for it.
    template <class List>
    QWidget* ShowAll() {
        return ShowAllIn(new List);
    }
    QWidget* ShowAllIn(QWidget* l) {
        boxes.Answer(ui::vbYes);
        l->show();
        requireChild<QAction>(l, "BTN_REFRESH")->trigger();
        return l;
    }
    // The list's refresh button, the question answered yes.
    void Refresh(QWidget* list) {
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list, "BTN_REFRESH");
    }
    void OtherWrites(const QString& sql) { Other(sql); }
    // The releasing thread kept busy until let go.
    struct HeldReleaser {
        HeldReleaser() {
            grid::FlexGrid::Releaser()->start([this] { gate.acquire(); });
        }
        ~HeldReleaser() { Let(); }
        void Let() {
            if (!let) gate.release();
            let = true;
        }
        QSemaphore gate;
        bool let = false;
    };
    // The list closed by its close button while the releasing thread is busy: the window is gone when the
    // close returns, `held` (a text shared with what its grid let go of) is still held for that thread, not
    // freed on the window thread, and it is freed, the recordset `rs` with it, once the thread gets to it.
    void CloseWhileTheReleaserIsBusy(QPointer<QWidget>& list, const QString& held,
                                     const std::weak_ptr<ado::Recordset>& rs, const char* what) {
        HeldReleaser busy;
        testsupport::PressToolButton(list.data(), "BTN_CLOSE");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(list.isNull());
        EXPECT_FALSE(held.isDetached()) << what << " freed on the window thread";
        busy.Let();
        ASSERT_TRUE(grid::FlexGrid::Releaser()->waitForDone(30000));
        EXPECT_TRUE(held.isDetached()) << what << " never freed";
        EXPECT_TRUE(rs.expired());
        delete list.data();
    }
};

// Every value of a recordset, row by row, in a text of its own (sharing no row's text), as its holder reads
// them.
QString Written(ado::Recordset& rs) {
    QString out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int f = 0; f < rs.FieldCount(); ++f) out += rs.Field(f).toString() + QLatin1Char('\t');
        out += QLatin1Char('\n');
    }
    return out;
}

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

        ASSERT_NO_FATAL_FAILURE(CloseWhileTheReleaserIsBusy(list, cell, rs, "the cells were"));
    }
}

// A list emptied by the deletion of every row still holds the recordset it was filled from. Closed by its
// close button while the grids' releasing thread is busy, the window goes at once, and the recordset's
// values are still held for that thread (not freed on the window thread), and freed once it gets to them.
TEST_F(CloseList, AListEmptiedByADeletionHandsItsRecordsetToTheFreeingThreadAsItCloses) {
    constexpr int kRows = 3000;
    struct Case {
        const char* what;
        const char* table;
        QString fill;
        std::function<QWidget*(CloseList&)> open;
    } cases[] = {
        {"daily records", "T_KQ",
         Numbered(kRows,
                  "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType) select 'E'||(i/31),'员工'||i,"
                  "'生产部',date('2025-01-01','+'||(i%31)||' days'),'上班' from n"),
         [](CloseList& t) { return t.ShowAll<frmKQ>(); }},
        {"monthly statistics", "T_MTJ",
         Numbered(kRows,
                  "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept) select 2000+i/12,i%12+1,"
                  "'E'||i,'员工'||i,'生产部' from n"),
         [](CloseList& t) { return t.ShowAll<frmMTJ>(); }},
        {"accepted swipes", "T_Trans",
         Numbered(kRows,
                  "insert into T_Trans(F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) select "
                  "date('2025-01-01','+'||(i/100)||' days'),'08:00','C'||i,'E'||i,'员工'||i,'生产部' from n"),
         [](CloseList& t) { return t.ShowAll<frmShua>(); }},
    };
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    ASSERT_TRUE(releaser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(c.fill);
        QPointer<QWidget> list = c.open(*this);
        list->setAttribute(Qt::WA_DeleteOnClose);
        auto* g = requireChild<grid::FlexGrid>(list.data(), "msfGrid");
        ASSERT_EQ(g->Rows() - g->FixedRows(), kRows);
        const std::weak_ptr<ado::Recordset> rs = g->Recordset();
        ASSERT_FALSE(rs.expired());
        // A text as the recordset holds it, shared with it while it does.
        QString value;
        for (const QVariant& v : g->Recordset()->Rows().back())
            if (v.typeId() == QMetaType::QString && value.isEmpty()) value = v.toString();
        ASSERT_FALSE(value.isEmpty());

        // Every row chosen, by a click on the first and a shift-click on the last, and deleted.
        ClickRow(g, g->FixedRows(), {}, 1);
        ClickRow(g, g->Rows() - 1, Qt::ShiftModifier, 1);
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.data(), "BTN_DEL");
        ASSERT_EQ(Rows(QStringLiteral("select count(*) from ") + c.table), QStringList{"0"});
        ASSERT_LE(g->Rows() - g->FixedRows(), 1);
        ASSERT_TRUE(releaser->waitForDone(30000));
        ASSERT_FALSE(value.isDetached()) << "the emptied list let go of its recordset before it closed";

        ASSERT_NO_FATAL_FAILURE(CloseWhileTheReleaserIsBusy(list, value, rs, "the recordset was"));
    }
}

// A list of many rows replaced by another, by the list's refresh button, by the list a daily run shows,
// and by a refresh that finds nothing, while the grids' releasing thread is busy: the new list shows at
// once, and the cells and recordset of the rows it replaced are still held for that thread (not freed on
// the window thread), and freed once it gets to them. A recordset that another holder still reads when its
// list is replaced keeps every row for that holder, who frees it last.
TEST_F(CloseList, TheRowsAListReplacesAreFreedOffTheWindowThread) {
    constexpr int kRows = 3000;
    conn.Execute(Numbered(kRows,
                          "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType) select 'E'||(i/31),"
                          "'员工'||i,'生产部',date('2025-01-01','+'||(i%31)||' days'),'上班' from n"));
    conn.Execute(Numbered(kRows,
                          "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept) select 2000+i/12,i%12+1,"
                          "'E'||i,'员工'||i,'生产部' from n"));
    conn.Execute(Numbered(kRows,
                          "insert into T_Trans(F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) select "
                          "date('2025-01-01','+'||(i/100)||' days'),'08:00','C'||i,'E'||i,'员工'||i,'生产部' "
                          "from n"));
    const auto refresh = [](CloseList& t, QWidget* list) { t.Refresh(list); };
    struct Case {
        const char* what;
        std::function<QWidget*(CloseList&)> open;
        std::function<void(CloseList&, QWidget*)> replace;
        int rowsAfter;
        bool heldElsewhere = false;  // the recordset replaced has another holder
    } cases[] = {
        {"daily records refreshed", [](CloseList& t) { return t.ShowAll<frmKQ>(); }, refresh, kRows},
        {"daily records refreshed, their recordset held elsewhere",
         [](CloseList& t) { return t.ShowAll<frmKQ>(); }, refresh, kRows, true},
        {"monthly statistics refreshed", [](CloseList& t) { return t.ShowAll<frmMTJ>(); }, refresh, kRows},
        {"accepted swipes refreshed", [](CloseList& t) { return t.ShowAll<frmShua>(); }, refresh, kRows},
        {"daily records a run shows",
         [](CloseList& t) {
             RegisterCalcWindows();
             return t.ShowAllIn(forms::Instance(QStringLiteral("frmKQ"), nullptr));
         },
         [](CloseList&, QWidget*) { ASSERT_TRUE(ShowListWithCondition("frmKQ", " F_EmpID='E1' ")); }, 31},
        // Last: it deletes the daily records.
        {"daily records refreshed to none", [](CloseList& t) { return t.ShowAll<frmKQ>(); },
         [](CloseList& t, QWidget* list) {
             t.OtherWrites("delete from T_KQ");
             t.Refresh(list);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> list = c.open(*this);
        auto* g = requireChild<grid::FlexGrid>(list.data(), "msfGrid");
        ASSERT_EQ(g->Rows() - g->FixedRows(), kRows);
        const QString cell = g->TextMatrix(g->Rows() - 1, 1);
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_FALSE(cell.isDetached());
        const std::weak_ptr<ado::Recordset> rs = g->Recordset();
        ASSERT_FALSE(rs.expired());
        // The other holder, and every value it reads, written out apart from the rows' own texts.
        ado::RecordsetPtr other = c.heldElsewhere ? g->Recordset() : nullptr;
        const QString otherReads = other ? Written(*other) : QString();

        HeldReleaser held;
        c.replace(*this, list.data());
        EXPECT_EQ(g->Rows() - g->FixedRows(), c.rowsAfter);
        EXPECT_FALSE(g->TextMatrix(g->Rows() - 1, 1).isSharedWith(cell)) << "the list was not replaced";
        EXPECT_FALSE(cell.isDetached()) << "the rows replaced were freed on the window thread";
        EXPECT_FALSE(rs.expired()) << "the recordset replaced was freed on the window thread";
        held.Let();
        ASSERT_TRUE(grid::FlexGrid::Releaser()->waitForDone(30000));
        if (other) {
            EXPECT_EQ(other->RecordCount(), kRows);
            EXPECT_EQ(Written(*other), otherReads) << "the rows of a recordset read elsewhere were freed";
            EXPECT_FALSE(cell.isDetached()) << "the rows of a recordset read elsewhere were freed";
            other.reset();
        }
        EXPECT_TRUE(cell.isDetached()) << "a cell replaced is never freed";
        EXPECT_TRUE(rs.expired()) << "the recordset replaced is never freed";
        delete list.data();
    }
    // Only the questions of the refreshes: nothing failed or was told.
    for (const ui::MsgBoxCall& call : boxes.Calls())
        EXPECT_TRUE(call.prompt.contains("显示所有")) << call.prompt.toStdString();
    EXPECT_EQ(boxes.Count(), 11);
}

}  // namespace
