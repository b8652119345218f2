#include "shell/JobWindow.h"

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>

#include "ui/Controls.h"

JobWindow::JobWindow(const QString& what) : what_(what), wait_(false, what) {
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
    // The job's time so far, a tenth of a second at a time: the window shows that the job works even where
    // a step's count stands (a check inside one database call, another workstation's lock waited for).
    QElapsedTimer clock;
    clock.start();
    qint64 tenths = -1;
    for (;;) {
        QString step;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            step = step_;
        }
        if (step != shown) wait_.SetMessage(shown = step);
        if (clock.elapsed() / 100 != tenths) {
            tenths = clock.elapsed() / 100;
            wait_.SetStaticText(what_ +
                                QStringLiteral("（已用 %1 秒）").arg(QString::number(tenths / 10.0, 'f', 1)));
        }
        ui::RepaintWindows();
        std::unique_lock<std::mutex> guard(m);
        if (ended.wait_for(guard, std::chrono::milliseconds(30), [&] { return done; })) break;
    }
    worker.join();
    // Keys and clicks since the last repaint are dropped with the rest of the job's.
    ui::RepaintWindows();
    if (failure) std::rethrow_exception(failure);
}
