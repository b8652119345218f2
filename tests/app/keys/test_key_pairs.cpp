// Every key of the program bound to a button or a menu item, pressed in the window that carries it: it clicks
// that control while the control may be clicked, and does nothing while it is greyed or hidden. The control's
// own action is taken off for the test, so what is counted is the click the key makes; a key that acted on
// its own, past its control, would count none while the control is enabled.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "StoredValuesTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQ.h"
#include "calc/frmKQE.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJ.h"
#include "calc/frmMTJE.h"
#include "calc/frmMake.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmHolE.h"
#include "reference/frmItem.h"
#include "reference/frmShfE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmLog.h"
#include "registers/frmShou.h"
#include "registers/frmShua.h"
#include "registers/frmWQinE.h"
#include "roster/frmPDept.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "shell/frmBak.h"
#include "shell/frmClear.h"
#include "shell/frmEmpL.h"
#include "shell/frmMBet.h"
#include "shell/frmOpt.h"
#include "shell/frmResto.h"
#include "shell/frmRiLi.h"
#include "shell/frmSql.h"
#include "shell/frmUAdd.h"
#include "support/ModalWatch.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"
#include "terminals/frmKQJE.h"

namespace {

// A window, how it is made ready (shown unless it is a record's editor that reads its record on showing),
// and the box the user types into there.
struct Window {
    const char* name;
    std::function<QWidget*()> make;
    const char* box;  // empty: the window itself
    std::function<void(QWidget*)> ready = {};
    bool shown = true;
};

template <class W>
std::function<QWidget*()> Make() {
    return [] { return static_cast<QWidget*>(new W); };
}

// Picks the option that enables the employee box and its picker.
void ByEmployee(QWidget* w) {
    QTest::mouseClick(testsupport::requireChild<QRadioButton>(w, "optByEmp"), Qt::LeftButton);
}

// A key, the window it is pressed in and the control it is bound to (a button or a menu item), with the
// box it is pressed in when not the window's typing box.
struct Pair {
    Window window;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* control;
    const char* box = nullptr;
};

std::vector<Pair> Pairs() {
    const Window leave{"frmJiaQE",
                       [] {
                           auto* f = new frmJiaQE;
                           f->LeaveKind = QK_SJ;
                           return static_cast<QWidget*>(f);
                       },
                       "txtEmpID"};
    const Window registers[] = {leave,
                                {"frmJBanE", Make<frmJBanE>(), "txtEmpID"},
                                {"frmWQinE", Make<frmWQinE>(), "txtEmpID"},
                                {"frmShou", Make<frmShou>(), "txtEmpID"}};
    const Window editors[] = {
        {"frmEmpE", Make<frmEmpE>(), "txtName"},   {"frmHolE", Make<frmHolE>(), "txtName"},
        {"frmItem", Make<frmItem>(), "txtName"},   {"frmShfE", Make<frmShfE>(), "txtName"},
        {"frmKQJE", Make<frmKQJE>(), "txtName"},   {"frmPlanE", Make<frmPlanE>(), "txtName"},
        {"frmRoster", Make<frmRoster>(), "txtYM"}, {"frmUAdd", Make<frmUAdd>(), "txtUser_0"},
    };
    std::vector<Pair> out;
    for (const Window& w : registers) {
        out.push_back({w, Qt::Key_F2, Qt::NoModifier, "cmdSaveClose"});
        out.push_back({w, Qt::Key_F3, Qt::NoModifier, "cmdSaveNew"});
        out.push_back({w, Qt::Key_Escape, Qt::NoModifier, "cmdClose"});
        out.push_back({w, Qt::Key_Return, Qt::ControlModifier, "cmdSel"});
    }
    for (const Window& w : editors) {
        out.push_back({w, Qt::Key_F2, Qt::NoModifier, "cmdSaveClose"});
        out.push_back({w, Qt::Key_F3, Qt::NoModifier, "cmdSaveNew"});
        out.push_back({w, Qt::Key_Escape, Qt::NoModifier, "cmdClose"});
    }
    const Window dept{"frmPDept", Make<frmPDept>(), "cboDept"};
    out.push_back({dept, Qt::Key_F2, Qt::NoModifier, "cmdSaveClose"});
    out.push_back({dept, Qt::Key_Escape, Qt::NoModifier, "cmdClose"});
    // The database's dialogs.
    const Window jobs[] = {{"frmBak", Make<frmBak>(), "txtFileName"},
                           {"frmResto", Make<frmResto>(), "txtFileName"},
                           {"frmMBet", Make<frmMBet>(), ""}};
    for (const Window& w : jobs) {
        out.push_back({w, Qt::Key_F2, Qt::NoModifier, "cmdOK"});
        out.push_back({w, Qt::Key_Escape, Qt::NoModifier, "cmdCancel"});
    }
    out.push_back({{"frmClear", Make<frmClear>(), "dtDate_0"}, Qt::Key_Escape, Qt::NoModifier, "cmdCancel"});
    const Window options{"frmOpt", Make<frmOpt>(), ""};
    out.push_back({options, Qt::Key_A, Qt::AltModifier, "cmdApply"});
    out.push_back({options, Qt::Key_K, Qt::AltModifier, "cmdOK"});
    out.push_back({options, Qt::Key_C, Qt::AltModifier, "cmdCancel"});
    out.push_back({options, Qt::Key_Escape, Qt::NoModifier, "cmdCancel"});
    // The pickers.
    const Window picker{"frmEmpL", [] { return static_cast<QWidget*>(frmEmpL::Instance()); }, "txtEdit"};
    out.push_back({picker, Qt::Key_Return, Qt::NoModifier, "Command1_0", "msfGrid"});
    out.push_back({picker, Qt::Key_Escape, Qt::NoModifier, "Command1_1"});
    const Window calendar{"frmRiLi", Make<frmRiLi>(), "txtYear"};
    out.push_back({calendar, Qt::Key_Return, Qt::NoModifier, "ImgOk"});
    out.push_back({calendar, Qt::Key_Escape, Qt::NoModifier, "ImgCancel"});
    const Window query{"frmSql", Make<frmSql>(), ""};
    out.push_back({query, Qt::Key_F5, Qt::NoModifier, "cmdExecute"});
    out.push_back({query, Qt::Key_F4, Qt::NoModifier, "cmdClear"});
    // The attendance windows.
    const Window dialogs[] = {{"frmMake", Make<frmMake>(), "txtEmpID"},
                              {"frmCalSu", Make<frmCalSu>(), "txtEmpID", ByEmployee},
                              {"frmCalLi", Make<frmCalLi>(), "txtEmpID", ByEmployee}};
    for (const Window& w : dialogs) {
        out.push_back({w, Qt::Key_F2, Qt::NoModifier, "cmdSaveClose"});
        out.push_back({w, Qt::Key_Escape, Qt::NoModifier, "cmdClose"});
        out.push_back({w, Qt::Key_Return, Qt::ControlModifier, "cmdSel"});
    }
    for (const Window& w : {Window{"frmKQE", Make<frmKQE>(), "", {}, false},
                            Window{"frmMTJE", Make<frmMTJE>(), "", {}, false}}) {
        out.push_back({w, Qt::Key_F2, Qt::NoModifier, "cmdSaveClose"});
        out.push_back({w, Qt::Key_Escape, Qt::NoModifier, "cmdClose"});
    }
    const Window card{"frmMCard", Make<frmMCard>(), "txtEmpID"};
    out.push_back({card, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
    out.push_back({card, Qt::Key_Return, Qt::ControlModifier, "cmdSel"});
    // 统计(&E): the button's own mnemonic, which Qt keeps to a button that may be clicked.
    out.push_back({card, Qt::Key_E, Qt::AltModifier, "cmdGetReport"});
    for (const Window& w : {Window{"frmKQ", Make<frmKQ>(), ""}, Window{"frmMTJ", Make<frmMTJ>(), ""}}) {
        out.push_back({w, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
        out.push_back({w, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    }
    // The lists.
    const Window employees{"frmEmp", Make<frmEmp>(), ""};
    out.push_back({employees, Qt::Key_F3, Qt::NoModifier, "mnuEditAdd"});
    out.push_back({employees, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
    out.push_back({employees, Qt::Key_F8, Qt::NoModifier, "mnuEditLook"});
    out.push_back({employees, Qt::Key_E, Qt::ControlModifier, "mnuEditMod"});
    out.push_back({employees, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    const Window terminals{"frmKQJ", Make<frmKQJ>(), ""};
    out.push_back({terminals, Qt::Key_F3, Qt::NoModifier, "mnuEditAdd"});
    out.push_back({terminals, Qt::Key_E, Qt::ControlModifier, "mnuEditMod"});
    out.push_back({terminals, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    const Window leaves{"frmJiaQi", [] { return Leave(QK_SJ); }, ""};
    out.push_back({leaves, Qt::Key_F3, Qt::NoModifier, "mnuEditAdd"});
    out.push_back({leaves, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
    out.push_back({leaves, Qt::Key_E, Qt::ControlModifier, "mnuEditMod"});
    out.push_back({leaves, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    const Window swipes{"frmShua", Make<frmShua>(), ""};
    out.push_back({swipes, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
    out.push_back({swipes, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    // The log list greys its deletion for a user without the system right.
    const Window log{"frmLog", Make<frmLog>(), ""};
    out.push_back({log, Qt::Key_F9, Qt::NoModifier, "mnuEditPrint"});
    out.push_back({log, Qt::Key_D, Qt::ControlModifier, "mnuEditDel"});
    const Window items{"frmIList", [] { return Items(C_ITEM_DEPT); }, ""};
    out.push_back({items, Qt::Key_F3, Qt::NoModifier, "cmdAdd"});
    out.push_back({items, Qt::Key_F8, Qt::NoModifier, "cmdSel"});
    out.push_back({items, Qt::Key_F9, Qt::NoModifier, "cmdPrint"});
    return out;
}

enum class State { Enabled, Greyed, Hidden };

class KeyPairs : public StoredValuesTest {
protected:
    // Presses the pair's key with its control in `state`; the clicks of the control it made, or nothing when
    // the control was not found. A window the key opens past its control is closed and named in `opened`.
    std::optional<int> Press(const Pair& p, State state, QStringList& opened) {
        testsupport::ModalWatch watch;
        std::unique_ptr<QWidget> w(p.window.make());
        if (p.window.shown) {
            w->resize(1000, 600);
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get())) ADD_FAILURE() << "the window is not active";
        }
        if (p.window.ready) p.window.ready(w.get());
        QApplication::processEvents();
        QObject* control = w->findChild<QAbstractButton*>(QString::fromLatin1(p.control));
        if (!control) control = w->findChild<QAction*>(QString::fromLatin1(p.control));
        if (!control) return std::nullopt;
        auto* button = qobject_cast<QAbstractButton*>(control);
        auto* item = qobject_cast<QAction*>(control);
        // The control's own action is not run: only its click is counted.
        if (button) QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        if (item) QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        const auto enable = [&](bool on) { button ? button->setEnabled(on) : item->setEnabled(on); };
        const auto show = [&](bool on) { button ? button->setVisible(on) : item->setVisible(on); };
        enable(true);
        show(true);
        if (state == State::Greyed) enable(false);
        if (state == State::Hidden) show(false);
        std::unique_ptr<QSignalSpy> clicks =
            button ? std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked)
                   : std::make_unique<QSignalSpy>(item, &QAction::triggered);
        const char* boxName = p.box ? p.box : p.window.box;
        QWidget* box = *boxName ? testsupport::requireChild<QWidget>(w.get(), boxName) : w.get();
        if (box != w.get()) box->setFocus();
        QTest::keyClick(box, p.key, p.mods);
        QApplication::processEvents();
        // A button's mnemonic clicks it a moment later, as a click shown pressed and released.
        if (p.mods & Qt::AltModifier) (void)QTest::qWaitFor([&] { return clicks->count() > 0; }, 400);
        opened = watch.opened;
        return int(clicks->count());
    }
};

TEST_F(KeyPairs, AKeyClicksItsControlWhileItMayBeClickedAndNothingWhileItIsGreyedOrHidden) {
    QStringList faults;
    for (const Pair& p : Pairs()) {
        const QString pair =
            QStringLiteral("%1 %2 → %3")
                .arg(QString::fromLatin1(p.window.name), QKeySequence(p.key | p.mods).toString(),
                     QString::fromLatin1(p.control));
        for (const auto& [state, expected, what] :
             {std::tuple{State::Enabled, 1, "enabled"}, std::tuple{State::Greyed, 0, "greyed"},
              std::tuple{State::Hidden, 0, "hidden"}}) {
            QStringList opened;
            const std::optional<int> clicks = Press(p, state, opened);
            if (!clicks)
                faults << pair + ": no such control";
            else if (*clicks != expected || !opened.isEmpty())
                faults << pair +
                              QStringLiteral(" %1: %2 clicks").arg(QString::fromLatin1(what)).arg(*clicks) +
                              (opened.isEmpty() ? QString() : "; opened " + opened.join(", "));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
