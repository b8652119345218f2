#include "terminals/TerminalLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <mutex>
#include <thread>

#include "terminals/modQuelvix.h"
#include "ui/Guard.h"

namespace TerminalLink {

namespace {

constexpr int kTickMs = 20;

struct Worker {
    std::mutex mutex;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> running;  // of the thread above
    bool held = false;                           // an operation holds the link

    // A work item still finishing when the program ends is waited for.
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

Worker& W() {
    static Worker w;
    return w;
}

bool RunningLocked(Worker& w) {
    return w.running && w.running->load();
}

// Joins a thread that has ended; a running one is left alone.
void ReapLocked(Worker& w) {
    if (w.thread.joinable() && !RunningLocked(w)) w.thread.join();
}

}  // namespace

bool Busy() {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    return RunningLocked(w);
}

void WaitIdle() {
    // Only the user-interface thread starts work; the work itself never waits here.
    while (Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kTickMs);
        QThread::msleep(2);
    }
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    ReapLocked(w);
}

bool Run(const std::shared_ptr<Job>& job, std::function<void()> work, const std::function<void()>& tick) {
    WaitIdle();
    Worker& w = W();
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto failure = std::make_shared<std::exception_ptr>();
    {
        std::lock_guard lock(w.mutex);
        ReapLocked(w);
        w.running = running;
        w.thread = std::thread([job, work = std::move(work), running, failure] {
            try {
                work();
            } catch (...) {
                *failure = std::current_exception();
            }
            // Nobody waits for a cancelled work item any more: it leaves the port closed behind it.
            if (job->Cancelled()) Quelvix::CloseComm();
            running->store(false);
        });
    }

    QEventLoop loop;
    QTimer timer;
    timer.setInterval(kTickMs);
    ui::Connect(&timer, &QTimer::timeout, &loop, [&] {
        if (tick && running->load() && !job->Cancelled()) tick();
        if (!running->load() || job->Cancelled()) loop.quit();
    });
    timer.start();
    if (running->load() && !job->Cancelled()) loop.exec();
    timer.stop();

    if (job->Cancelled()) return false;
    {
        std::lock_guard lock(w.mutex);
        ReapLocked(w);
    }
    if (*failure) std::rethrow_exception(*failure);
    return true;
}

void Cancel(Job& job) {
    job.cancelled.store(true);
}

bool Take() {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    if (w.held) return false;
    w.held = true;
    return true;
}

void Release() {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    w.held = false;
}

bool Held() {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    return w.held;
}

QString BusyMessage() {
    return QStringLiteral("正在与考勤机通讯，请等当前操作结束后再试。");
}

}  // namespace TerminalLink
