#include "ui/Application.h"

#include <QtGlobal>
#include <exception>

#include "ui/BoxRule.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

QString UnhandledText(const QString& what) {
    return QStringLiteral(
               "操作未完成：程序遇到了无法处理的数据或错误（%1）。\r\n\r\n程序继续运行，请检查相关记录。")
        .arg(what.isEmpty() ? QStringLiteral("未知错误") : what);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        if (BoxRuleTakes(receiver, event)) return true;
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A handler without a catch of its own (ui/Guard.h): Qt's frames were unwound on the way here. The
        // log names where, for the developer.
        qWarning("an exception escaped a handler of %s for event %d",
                 receiver ? receiver->metaObject()->className() : "?", static_cast<int>(event->type()));
        ui::TellUnhandled();
        return false;
    }
}

void Application::TellUnhandled(const QString& what) {
    const QString text = UnhandledText(what);
    qCritical("%s", qUtf8Printable(text));
    // The message's own event loop may deliver the failing event again (a paint, a timer).
    static bool telling = false;
    if (telling) return;
    struct Telling {
        Telling() { telling = true; }
        ~Telling() { telling = false; }
    } guard;
    MsgBox(text, vbExclamation);
}

}  // namespace ui
