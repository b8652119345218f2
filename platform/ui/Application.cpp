#include "ui/Application.h"

#include <QtGlobal>
#include <exception>

#include "ui/MsgBox.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

QString UnhandledText(const QString& what) {
    return QStringLiteral(
               "操作未完成：程序遇到了无法处理的数据或错误（%1）。\r\n\r\n程序继续运行，请检查相关记录。")
        .arg(what.isEmpty() ? QStringLiteral("未知错误") : what);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    QString what;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString text = UnhandledText(what);
    qCritical("%s", qUtf8Printable(text));
    // The message's own event loop may deliver the failing event again (a paint, a timer): while one is
    // shown, a further exception is only written to the log, so messages do not pile up without end.
    static bool telling = false;
    if (telling) return false;
    struct Telling {
        Telling() { telling = true; }
        ~Telling() { telling = false; }
    } guard;
    MsgBox(text, vbExclamation);
    return false;
}

}  // namespace ui
