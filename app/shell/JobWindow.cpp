#include "shell/JobWindow.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>

#include "ui/Controls.h"

JobWindow::JobWindow(const QString& what) : wait_(false, what) {
    // The question just answered goes and the window comes before the job starts.
    ui::RepaintWindows();
}

void JobWindow::Step(const QString& text) {
    const std::lock_guard<std::mutex> guard(lock_);
    step_ = text;
}

std::function<void(int, int, const QString&)> JobWindow::Steps() {
    return [this](int n, int total, const QString& what) {
        Step(QStringLiteral("第 %1 / %2 步：%3").arg(n).arg(total).arg(what));
    };
}

void JobWindow::Run(const std::function<void()>& job) {
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> guard(m);
        done = true;
        ended.notify_one();
    });
    QString shown;
    for (;;) {
        QString step;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            step = step_;
        }
        if (step != shown) wait_.SetMessage(shown = step);
        ui::RepaintWindows();
        std::unique_lock<std::mutex> guard(m);
        if (ended.wait_for(guard, std::chrono::milliseconds(30), [&] { return done; })) break;
    }
    worker.join();
    // Keys and clicks since the last repaint are dropped with the rest of the job's.
    ui::RepaintWindows();
    if (failure) std::rethrow_exception(failure);
}
