#pragma once

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <QToolBar>
#include <stdexcept>
#include <string>

namespace testsupport {

// The child of root named `name` with type T. Throws (failing the test with the name in the message)
// when there is none, so tests never go on with a null control.
template <class T>
T* requireChild(const QObject* root, const QString& name) {
    if (!root) throw std::runtime_error("requireChild: no root object for \"" + name.toStdString() + "\"");
    T* child = root->findChild<T*>(name);
    if (!child)
        throw std::runtime_error("requireChild: \"" + root->objectName().toStdString() + "\" has no " +
                                 T::staticMetaObject.className() + " named \"" + name.toStdString() + "\"");
    return child;
}

// Clicks, with the mouse, the toolbar button of window's action named key (BTN_REFRESH, BTN_DEL…), as a
// user does; throws when no toolbar of the window shows that action.
inline void PressToolButton(const QObject* window, const QString& key) {
    auto* action = requireChild<QAction>(window, key);
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (QWidget* button = bar->widgetForAction(action)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    throw std::runtime_error("PressToolButton: no toolbar button shows \"" + key.toStdString() + "\"");
}

// What an input method commits into box at its cursor, as a user's typing through it gives (its full-width
// mode gives U+3000 for the space bar).
inline void CommitText(QWidget* box, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

}  // namespace testsupport
