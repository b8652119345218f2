/*
 * Drives modal windows from a timer that polls every 10 ms: each tick looks at the active modal
 * widget and, when it is a new visible one, hands it to the next queued action. The pointer to the
 * last window acted on is shared with a HideWatcher, which clears it when that window hides. Fail
 * reports the problem, stops the timer and closes modal windows until it meets the one that was
 * modal at construction.
 */
#include "support/ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

namespace testsupport {

namespace {
// Forgets the window the driver acted on once it hides, so a form instance shown again counts as new.
class HideWatcher : public QObject {
public:
    // Parented to the widget, so it goes with it; the weak pointer leaves it nothing to clear once
    // the driver is gone.
    HideWatcher(QWidget* w, std::weak_ptr<QPointer<QWidget>> slot) : QObject(w), slot_(std::move(slot)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide) {
            // Cleared only while the slot still names this widget, so a window recorded later is
            // kept.
            if (auto s = slot_.lock(); s && *s == o) s->clear();
            o->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the hide event still reach the widget.
        return false;
    }

private:
    std::weak_ptr<QPointer<QWidget>> slot_;
};
}  // namespace

ModalDriver::ModalDriver(Action first, int timeoutMs) : timeoutMs_(timeoutMs) {
    if (first) actions_.push_back(std::move(first));
    ignore_ = QApplication::activeModalWidget();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
}

ModalDriver& ModalDriver::Then(Action next) {
    actions_.push_back(std::move(next));
    return *this;
}

void ModalDriver::Fail(const QString& why) {
    if (failure_.isEmpty()) failure_ = why;
    ADD_FAILURE() << "ModalDriver: " << why.toStdString();
    timer_.stop();
    // Unblock the test: close whatever modal window is still open.
    for (int guard = 0; guard < 10; ++guard) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == ignore_) break;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
}

void ModalDriver::Tick() {
    if (running_) return;
    QWidget* w = QApplication::activeModalWidget();
    const bool fresh = w && w != ignore_ && w->isVisible() && w != *last_;
    // The clock restarts when an action runs, so this measures how long the acted-on window has
    // stayed the active modal one.
    if (*last_ && *last_ == w && clock_.elapsed() > timeoutMs_) {
        Fail(QStringLiteral("window \"%1\" stayed open after its action").arg(w->objectName()));
        return;
    }
    if (!fresh) {
        if (!actions_.empty() && clock_.elapsed() > timeoutMs_)
            Fail(QStringLiteral("no modal window appeared for action %1").arg(handled_ + 1));
        // Stops once nothing is queued and the last window is gone.
        if (actions_.empty() && (!*last_ || *last_ != w)) timer_.stop();
        return;
    }
    if (actions_.empty()) {
        timer_.stop();
        return;
    }
    Action a = std::move(actions_.front());
    actions_.pop_front();
    *last_ = w;
    // Owned by w through its parent.
    new HideWatcher(w, last_);
    ++handled_;
    clock_.restart();
    // Ticks that arrive while the action spins an event loop (exec, QTest waits) return at once
    // rather than start another action.
    running_ = true;
    a(w);
    running_ = false;
}

}  // namespace testsupport
