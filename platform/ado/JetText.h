#pragma once

#include <QString>

namespace ado {

// Text order of the JETTEXT collation: ASCII letters without case, everything else by its GBK bytes
// (so Chinese names sort in the familiar pinyin order); characters GBK lacks sort after all others.
int JetTextCompare(const char* a, int alen, const char* b, int blen);
int JetTextCompare(const QString& a, const QString& b);

}  // namespace ado
