#include "shell/LockWait.h"

#include <QApplication>
#include <QThread>
#include <memory>

#include "ado/Connection.h"
#include "shell/frmMsg.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"

namespace {

std::unique_ptr<WaitScreen>& Screen() {
    static std::unique_ptr<WaitScreen> screen;
    return screen;
}

bool OnWindowThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

void Waiting(qint64) {
    // A wait on a job's own thread is shown by the job's window.
    if (!OnWindowThread()) return;
    static bool inside = false;
    if (inside) return;
    inside = true;
    if (!Screen()) {
        // Joins the window of an operation that is showing; otherwise opens one of its own.
        const bool own = !frmMsg::IsLoaded();
        Screen() = std::make_unique<WaitScreen>(false, own ? QStringLiteral("请您稍等...") : QString());
        Screen()->SetMessage(QStringLiteral("正在等待其他工作站…"));
    }
    ui::RepaintWindows();
    inside = false;
}

void Over() {
    if (!OnWindowThread()) return;
    // Keys and clicks since the last repaint are dropped with the rest of the wait's.
    if (Screen()) ui::RepaintWindows();
    Screen().reset();
}

// A read that waited in vain is told as the start tells a database it cannot open, never taken for an
// empty result: the user waits and tries again, or gives the read up (the caller then tells its failure).
// A job's own thread tells its failure itself.
bool ReadAgain() {
    return OnWindowThread() &&
           ui::MsgBox(ReadRefusedText(), ui::vbRetryCancel | ui::vbExclamation) == ui::vbRetry;
}

}  // namespace

QString ReadRefusedText() {
    return QStringLiteral(
        "数据库正被其他工作站使用，暂时无法读取数据。\r\n\r\n"
        "请稍候，按[重试]再试；按[取消]放弃读取。");
}

void ShowLockWaits(bool on) {
    ado::SetLockWaitHook(on ? ado::LockWaitHook{&Waiting, &Over, &ReadAgain} : ado::LockWaitHook{});
    if (!on) Over();
}
