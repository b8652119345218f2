#pragma once

#include <QString>

// Pinyin initials of a text, for the initials kept beside an employee's name.
// Stateless; the tables are constant and safe to read from any thread.
class clsGetPy {
public:
    // One character out for every UTF-16 unit in: digits, ASCII letters (as typed) and the punctuation
    // "!.#$%()*+-,/[\|^~`@{}_" are copied, a Chinese character becomes the lower-case initial of its
    // reading, anything else becomes "!". tmpStr is left unchanged.
    QString GetPy(QString& tmpStr);

private:
    // The initial of the level-1 code range ch falls in, or an empty text.
    static QString GetPyChar(const QString& ch);
};
