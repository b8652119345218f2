#pragma once

#include <QString>

class QWidget;

namespace brisquel {

// Creates a control of this library by its programmatic identifier ("Tovrek.preview"); nullptr for a
// name the library does not know.
QWidget* CreateControl(const QString& progId, QWidget* parent = nullptr);

}  // namespace brisquel
