#pragma once

#include <QString>

namespace ado {

// The error text of an open that waited in vain for another workstation's restore or repair to end (it
// holds the database's presence mark exclusively).
QString MarkHeldText();

}  // namespace ado
