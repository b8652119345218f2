#pragma once

#include <QApplication>

namespace ui {

// The program's application object. An exception that escapes a window's handler is told in a message
// and the program goes on: the user's data is safe in the database (every write that belongs together is
// one transaction, rolled back when it breaks off). Handlers catch what they throw themselves (ui/Guard.h)
// and hand it here; notify catches what still escapes, as a last resort.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Tells an exception's text (empty: not known) as UnhandledText in a message; while such a message is
    // up, a further one only goes to the log, so messages do not pile up without end.
    Q_INVOKABLE void TellUnhandled(const QString& what);
};

// The words of that message for an exception's text.
QString UnhandledText(const QString& what);

}  // namespace ui
