// A refresh of a large list: the wait window is on the screen, painted, before the read reaches the
// database, and still there, painted, when the grid is filled.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "ListTest.h"
#include "calc/frmKQ.h"
#include "shell/frmMsg.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// What the user sees of the wait window at a moment of the work: whether it is loaded, whether the window
// system has exposed it, how often it was painted since, and whether its text is among the pixels the
// screen holds for it.
struct Seen {
    bool loaded = false;
    bool exposed = false;
    int paintsSinceExposed = 0;
    bool textOnScreen = false;
};

class WaitWindowWatch : public QObject {
public:
    WaitWindowWatch() { qApp->installEventFilter(this); }
    ~WaitWindowWatch() override { qApp->removeEventFilter(this); }
    WaitWindowWatch(const WaitWindowWatch&) = delete;
    WaitWindowWatch& operator=(const WaitWindowWatch&) = delete;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (!frmMsg::IsLoaded()) {
            exposed_ = false;
            paints_ = 0;
            return false;
        }
        frmMsg* w = frmMsg::Load();
        if (e->type() == QEvent::Expose && o == w->windowHandle())
            exposed_ = static_cast<QWindow*>(o)->isExposed();
        if (e->type() == QEvent::Paint && exposed_ && o->isWidgetType() &&
            (o == w || w->isAncestorOf(static_cast<QWidget*>(o))))
            ++paints_;
        return false;
    }
    Seen Now() const {
        Seen s;
        s.loaded = frmMsg::IsLoaded() && frmMsg::Load()->isVisible();
        if (!s.loaded) return s;
        frmMsg* w = frmMsg::Load();
        s.exposed = exposed_;
        s.paintsSinceExposed = paints_;
        // The screen's copy of the window is the window as it draws itself now, its text dark on the light
        // grey.
        const QImage shot =
            w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 96) ++dark;
        s.textOnScreen = dark > 30 && shot == drawn;
        return s;
    }

private:
    bool exposed_ = false;
    int paints_ = 0;
};

class RefreshWait : public ListTest {};

TEST_F(RefreshWait, ALargeDailyListShowsItsWaitWindowPaintedBeforeTheGridIsFilled) {
    conn.Execute(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<20000) "
        "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_SBSJ) "
        "select i,'E'||(i%500),'员工'||(i%500),'生产部',date('2025-01-01','+'||(i/500)||' days'),'上班',"
        "'白班','08:00','17:00',8 from n");
    frmKQ list;
    list.resize(1000, 600);
    list.show();
    QApplication::processEvents();
    WaitWindowWatch watch;
    Seen atRead, atFill;
    bool read = false, filled = false;
    conn.SetStatementObserver([&](const QString& sql) {
        if (!read && sql.contains("Q_KQ")) {
            read = true;
            atRead = watch.Now();
        }
    });
    QObject::connect(list.Grid()->model(), &QAbstractItemModel::modelAboutToBeReset, &list, [&] {
        if (filled) return;
        filled = true;
        atFill = watch.Now();
    });
    boxes.Answer(ui::vbYes);
    requireChild<QAction>(&list, "BTN_REFRESH")->trigger();
    conn.SetStatementObserver(nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "您真的想显示所有记录吗？");
    ASSERT_TRUE(read);
    ASSERT_TRUE(filled);
    for (const auto& [when, seen] : {std::pair{"the read", atRead}, std::pair{"the fill", atFill}}) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(seen.loaded);
        EXPECT_TRUE(seen.exposed);
        EXPECT_GT(seen.paintsSinceExposed, 0);
        EXPECT_TRUE(seen.textOnScreen);
    }
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_EQ(list.Grid()->Rows() - list.Grid()->FixedRows(), 20000);
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "20000");
}

}  // namespace
