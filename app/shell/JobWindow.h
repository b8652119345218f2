#pragma once

#include <QString>
#include <functional>
#include <mutex>

#include "shell/frmMsg.h"

// The wait window of a maintenance job (clearing, repair, restore) for as long as the object lives: the
// first line says what is being done, and while the job runs for how long so far, the second the step the
// job has reached. Run() does the job on a thread of its own while this thread keeps the windows
// repainted, dropping the user's input meanwhile, so the window stays current even inside one long
// database call.
class JobWindow {
public:
    explicit JobWindow(const QString& what);
    JobWindow(const JobWindow&) = delete;
    JobWindow& operator=(const JobWindow&) = delete;

    // The second line; may be called from the job's thread.
    void Step(const QString& text);
    // A teller of the job's numbered steps, shown as "第 n / N 步：what".
    std::function<void(int n, int total, const QString& what)> Steps();
    // Runs job to its end and rethrows what it threw. The job must not touch windows.
    void Run(const std::function<void()>& job);

private:
    QString what_;
    WaitScreen wait_;
    std::mutex lock_;
    QString step_;
};
