#pragma once

#include <QApplication>

namespace ui {

// The program's application object. An exception that escapes a window's handler is told in a message
// and the program goes on: Qt cannot carry it through its event loop, and the user's data is safe in the
// database (every write that belongs together is one transaction, rolled back when it breaks off).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The words of that message for an exception's text.
QString UnhandledText(const QString& what);

}  // namespace ui
