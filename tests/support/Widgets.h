#pragma once

#include <QObject>
#include <QString>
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

}  // namespace testsupport
