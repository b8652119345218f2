// The whole program as a user meets it: the real windows behind every menu item, opened through the menus.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ProgramTest.h"
#include "ado/Connection.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"

namespace {

// Items the walk leaves alone: they end or replace the session being walked. (The terminal windows only
// start work on the terminals from their own buttons, which the walk never presses.)
const QSet<QString> kSkipped = {QStringLiteral("mnuFExit"), QStringLiteral("mnuFLogin")};

// Closes every modal window as soon as it shows, noting which it was.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                last_ = nullptr;
                return;
            }
            if (w == last_) {
                // A window that will not close would block the walk: fail and hide it (ends its modal loop).
                if (++tries_ > 100) {
                    ADD_FAILURE() << "a window does not close: " << w->objectName().toStdString();
                    w->hide();
                }
                w->close();
                return;
            }
            last_ = w;
            tries_ = 0;
            closed << w->objectName();
            titles << w->windowTitle();
            // As its close box would.
            w->close();
        });
        timer_.start(20);
    }
    QStringList closed;
    QStringList titles;

private:
    QTimer timer_;
    QPointer<QWidget> last_;
    int tries_ = 0;
};

// Every item of the menu bar that runs a command, as the chain of items a user clicks to reach it.
QList<QList<QAction*>> Items(QMenuBar* bar) {
    QList<QList<QAction*>> out;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& path) {
        QMenu* menu = path.back()->menu();
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            QList<QAction*> next = path;
            next << a;
            if (a->menu())
                walk(next);
            else
                out << next;
        }
    };
    for (QAction* top : bar->actions())
        if (top->menu()) walk({top});
    return out;
}

QSet<QWidget*> OpenWindows(QWidget* main) {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != main && w->isVisible() && (type == Qt::Window || type == Qt::Dialog)) out.insert(w);
    }
    return out;
}

bool EnglishOnly(const QString& text) {
    bool letter = false;
    for (QChar c : text) {
        if (c.unicode() > 127) return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

class SmokeTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The real windows in place of the stand-ins the other start-up tests use.
        forms::RegisterRealWindows();

        ado::Connection c;
        c.Open(folder.DbPath(), testsupport::TestDbKey());
        for (const char* sql : {
                 "insert into T_Dept(F_ID,F_Name) values(1,'生产部')",
                 "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID,F_IsKQ) "
                 "values('001','张三','生产部','C001',1)",
                 "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID,F_IsKQ) "
                 "values('002','李四','生产部','C002',1)",
                 "insert into T_BCType(F_ID,F_Name) values(1,'正常班')",
                 "insert into T_Shift(F_Name) values('早班')",
                 "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "values('2026-12-01','08:01','C001','1','一号门','001','张三','生产部')",
                 "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "values('2026-12-01','17:32','C001','1','一号门','001','张三','生产部')",
                 "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "values('2026-12-01','07:55','C002','1','一号门','002','李四','生产部')",
             })
            c.Execute(QString::fromUtf8(sql));
    }
};

}  // namespace

TEST_F(SmokeTest, EveryMenuItemOpensItsWindowOrSaysWhyInChinese) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    frmMain* main = Main();
    main->resize(1024, 700);
    QMenuBar* bar = main->menuBar();
    ModalCloser closer;
    int walked = 0;

    for (const QList<QAction*>& path : Items(bar)) {
        QAction* item = path.back();
        if (kSkipped.contains(item->objectName())) continue;
        SCOPED_TRACE(item->objectName().toStdString() + " " + item->text().toStdString());
        // The administrator may use every item; one whose window is not built stays disabled.
        EXPECT_TRUE(item->isEnabled());
        if (!item->isEnabled()) continue;
        const QSet<QWidget*> before = OpenWindows(main);
        const int boxesBefore = boxes.Count();
        const int closedBefore = static_cast<int>(closer.closed.size());

        // Open the menu on the menu bar, then each sub-menu on the way, and click the item, as a user does.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(path.front()).center());
        for (int i = 1; i < path.size(); ++i) {
            QMenu* menu = path[i - 1]->menu();
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << "a menu did not open";
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(path[i]).center());
        }
        QMenu* top = path.front()->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !top->isVisible(); }, 5000)) << "the menu stayed open";
        QCoreApplication::processEvents();

        EXPECT_EQ(ended, 0) << "the program ended";
        const QSet<QWidget*> opened = OpenWindows(main) - before;
        for (int i = boxesBefore; i < boxes.Count(); ++i)
            EXPECT_FALSE(EnglishOnly(boxes.Calls()[i].prompt)) << boxes.Calls()[i].prompt.toStdString();
        EXPECT_TRUE(!opened.isEmpty() || closer.closed.size() > closedBefore || boxes.Count() > boxesBefore)
            << "nothing opened and nothing was said";

        QStringList titles = closer.titles.mid(closedBefore);
        for (QWidget* w : opened) titles << w->windowTitle();
        for (const QString& t : titles) EXPECT_FALSE(EnglishOnly(t)) << "window title: " << t.toStdString();
        for (QWidget* w : opened) {
            QPointer<QWidget> guard(w);
            w->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 5000))
                << "a window stayed open: " << w->objectName().toStdString();
        }
        // The event loop unloads the closed windows before the user's next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++walked;
        if (ended) return;
    }
    // Every item but the skipped ones was walked.
    EXPECT_EQ(walked, 34);
}
