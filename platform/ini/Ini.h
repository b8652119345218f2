#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Windows profile-file semantics (GetPrivateProfileString and friends) over plain text files:
// sections and keys match without case, the first match wins, values are taken raw (no escaping, commas
// and quotes kept, surrounding blanks trimmed), a missing file, section or key gives the default.
// Writing creates what is missing and keeps the rest of the file as it was. Files are written in UTF-8;
// a line that is not valid UTF-8 is read as GBK (a file edited by hand may mix the two).
namespace ini {

QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def = {});
// GetPrivateProfileInt: the leading decimal number of the value (a leading "-" allowed); 0 when the value
// does not start with a digit; the default when the key is missing.
int ReadInt(const QString& file, const QString& section, const QString& key, int def);

// Returns false when the file cannot be written (the caller reports it). The file is replaced atomically.
bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value);
bool DeleteKey(const QString& file, const QString& section, const QString& key);
bool DeleteSection(const QString& file, const QString& section);

QStringList Sections(const QString& file);
QStringList Keys(const QString& file, const QString& section);
bool HasSection(const QString& file, const QString& section);

// Adds a section with its keys at the end of the file when the file has no section of that name; the
// bytes already in the file stay exactly as they were (encoding and line breaks included: the new lines
// follow the file's own). True when the section is there afterwards, false when the file cannot be
// written or read.
bool AddSection(const QString& file, const QString& section, const QList<QPair<QString, QString>>& keys);

}  // namespace ini
