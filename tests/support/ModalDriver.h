#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

namespace testsupport {

// Acts on the modal windows a test opens, so that exec() never blocks a test: each queued action runs on
// the next modal widget that becomes active (a widget already modal when the driver was made is left
// alone). The action must close the window (click a button, accept(), reject()). When an action leaves
// its window open, or no window comes within the time-out, the driver closes what is open, stops and
// reports the failure (Failure(), and a gtest failure).
class ModalDriver {
public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalDriver(Action first = {}, int timeoutMs = 10000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    ModalDriver& Then(Action next);
    // Number of windows acted on so far, and whether every queued action has run.
    int Handled() const { return handled_; }
    bool Done() const { return actions_.empty(); }
    QString Failure() const { return failure_; }

private:
    void Tick();
    void Fail(const QString& why);

    std::deque<Action> actions_;
    QTimer timer_;
    QElapsedTimer clock_;
    int timeoutMs_;
    int handled_ = 0;
    bool running_ = false;
    QPointer<QWidget> ignore_;
    std::shared_ptr<QPointer<QWidget>> last_ = std::make_shared<QPointer<QWidget>>();
    QString failure_;
};

}  // namespace testsupport
