/*
 * Holds one process-wide error-message hook behind a mutex. SetMessageHook swaps the hook and
 * returns the old one. ShowErrorMessage calls the hook, or without one falls back to a box on the
 * GUI thread or a log warning on any other thread.
 */
#include "utils/MessageHook.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <mutex>

namespace halvune {

namespace {

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

void DefaultMessage(const QString& text) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                        QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } else {
        qWarning("%s", qUtf8Printable(text));
    }
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
    std::lock_guard lock(HookMutex());
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void ShowErrorMessage(const QString& text) {
    MessageHook hook;
    {
        std::lock_guard lock(HookMutex());
        // The hook is copied under the lock and called after the lock is released, so a hook that
        // calls SetMessageHook does not deadlock.
        hook = Hook();
    }
    if (hook) {
        hook(text);
    } else {
        DefaultMessage(text);
    }
}

}  // namespace halvune
