#include "ado/Error.h"

namespace ado {

Error::Error(int32_t number, QString description)
    : Number(number), Description(std::move(description)), what_(Text().toStdString()) {}

QString Error::Text() const { return Description + QLatin1Char('(') + QString::number(Number) + QLatin1Char(')'); }

}  // namespace ado
