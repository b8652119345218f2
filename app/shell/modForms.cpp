/*
 * Keeps one process-wide table from window name to its factory and its live instance. Instance
 * builds a window on first use and hands the same one back while it exists; because each window
 * gets WA_DeleteOnClose, closing it deletes it, the slot's QPointer turns null, and the next call
 * builds it afresh. ShowModal waits for a window to close using a dialog's exec or a local event
 * loop.
 */
#include "shell/modForms.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include "calc/modCalcWindows.h"
#include "reference/ReferenceWindows.h"
#include "registers/RegisterWindows.h"
#include "roster/RosterWindows.h"
#include "shell/frmBak.h"
#include "shell/frmChP.h"
#include "shell/frmClear.h"
#include "shell/frmMBet.h"
#include "shell/frmOpt.h"
#include "shell/frmResto.h"
#include "shell/frmUser.h"
#include "terminals/TerminalWindows.h"
#include "ui/Guard.h"

namespace forms {

namespace {

// instance is a QPointer, so it goes null by itself when the window is deleted; a slot may hold a
// factory with no instance yet.
struct Slot {
    Factory factory;
    QPointer<QWidget> instance;
};

// A function-local static is built on first use, so registering works whenever it is first called.
QHash<QString, Slot>& Table() {
    static QHash<QString, Slot> table;
    return table;
}

// Ends a local modal loop when its window hides or goes away.
class HideWatch : public QObject {
public:
    // window_ is guarded so the destructor skips removing the filter from a window already
    // deleted.
    HideWatch(QWidget* w, QEventLoop* loop) : window_(w), loop_(loop) { w->installEventFilter(this); }
    ~HideWatch() override {
        if (window_) window_->removeEventFilter(this);
    }
    // Returns false so the Hide event still reaches the window; an exception must not leave the
    // filter into Qt's event loop, so it goes to ui::TellUnhandled.
    bool eventFilter(QObject*, QEvent* e) override try {
        if (e->type() == QEvent::Hide) loop_->quit();
        return false;
    } catch (...) {
        return ui::TellUnhandled();
    }

private:
    QPointer<QWidget> window_;
    QEventLoop* loop_;
};

// The windows of the shell itself.
void RegisterShellWindows() {
    RegisterWindow(QStringLiteral("frmOpt"), [](QWidget* p) { return new frmOpt(p); });
    RegisterWindow(QStringLiteral("frmChP"), [](QWidget* p) { return new frmChP(p); });
    RegisterWindow(QStringLiteral("frmUser"), [](QWidget* p) { return new frmUser(p); });
    RegisterWindow(QStringLiteral("frmBak"), [](QWidget* p) { return new frmBak(p); });
    RegisterWindow(QStringLiteral("frmResto"), [](QWidget* p) { return new frmResto(p); });
    RegisterWindow(QStringLiteral("frmClear"), [](QWidget* p) { return new frmClear(p); });
    RegisterWindow(QStringLiteral("frmMBet"), [](QWidget* p) { return new frmMBet(p); });
}

}  // namespace

void RegisterAllWindows() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRealWindows();
}

void RegisterRealWindows() {
    RegisterShellWindows();
    RegisterTerminalWindows();
    RegisterCalcWindows();
    RegisterLeaveRegisterWindows();
    RegisterSwipeRegisterWindows();
    RegisterRosterWindows();
    RegisterReferenceWindows();
    // One line per folder with windows (declared in that folder's header).
}

void RegisterWindow(const QString& name, Factory factory) {
    // operator[] keeps an existing slot's instance and replaces only the factory, so an open
    // window survives re-registration.
    Table()[name].factory = std::move(factory);
}

void UnregisterWindow(const QString& name) {
    Table().remove(name);
}

bool IsRegistered(const QString& name) {
    const auto it = Table().constFind(name);
    // A slot whose factory is empty counts as not registered.
    return it != Table().constEnd() && it->factory;
}

QWidget* Existing(const QString& name) {
    const auto it = Table().constFind(name);
    return it == Table().constEnd() ? nullptr : it->instance.data();
}

QWidget* Instance(const QString& name, QWidget* parent) {
    auto it = Table().find(name);
    if (it == Table().end() || !it->factory) return nullptr;
    // An open instance is returned as it is, even when a different parent is passed.
    if (it->instance) return it->instance;
    QWidget* w = it->factory(parent);
    if (!w) return nullptr;
    // Closing a window unloads it, as the next command expects a fresh one.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A plain child widget given a parent would be embedded in it; the Window flag keeps it a
    // separate window.
    if (parent && !w->isWindow()) w->setWindowFlag(Qt::Window);
    it->instance = w;
    return w;
}

bool IsInstance(const QWidget* window) {
    if (!window) return false;
    for (const Slot& slot : std::as_const(Table()))
        if (slot.instance == window) return true;
    return false;
}

bool SetMembers(QWidget* window, const QVariantMap& members) {
    bool ok = true;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const QByteArray prop = it.key().toLatin1();
        // The index check catches names the class does not declare, which setProperty would
        // otherwise add as dynamic properties.
        if (window->metaObject()->indexOfProperty(prop.constData()) < 0 ||
            !window->setProperty(prop.constData(), it.value())) {
            qWarning() << window->metaObject()->className() << "has no writable member" << it.key();
            ok = false;
        }
    }
    return ok;
}

void ShowModal(QWidget* window) {
    if (auto* d = qobject_cast<QDialog*>(window)) {
        d->exec();
        return;
    }
    // The window may delete itself while the loop runs, so modality is reset only if it still
    // exists.
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatch watch(window, &loop);
    // Also ends the loop if the window is destroyed rather than hidden.
    ui::Connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec(QEventLoop::DialogExec);
    if (guard) guard->setWindowModality(Qt::NonModal);
}

void ShowModeless(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace forms
