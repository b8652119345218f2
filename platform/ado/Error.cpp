#include "ado/Error.h"

#include "ado/Connection.h"

namespace ado {

Error::Error(int32_t number, QString description, bool file)
    : Number(number), Description(std::move(description)), File(file), what_(Text().toStdString()) {}

// A failure of the file itself, a lock held elsewhere and a closed connection are already told in the
// program's words; their number would tell the user nothing more.
bool Error::InOwnWords() const {
    return File || Description == BusyText() || Description == ClosedConnectionText();
}

QString Error::Text() const {
    if (InOwnWords()) return Description;
    return Description + QLatin1Char('(') + QString::number(Number) + QLatin1Char(')');
}

}  // namespace ado
