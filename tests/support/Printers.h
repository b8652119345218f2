#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// Readable gtest output for Qt values (found by argument-dependent lookup in the global namespace).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (int i = 0; i < l.size(); ++i) *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (v.isNull()) *os << "Null";
    else *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
