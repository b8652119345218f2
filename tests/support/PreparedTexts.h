#pragma once

#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

namespace testsupport {

// Every statement SQLite runs on a connection, in the text it was prepared from (as SQLite itself reports
// it), for as long as the watch lives.
class PreparedTexts {
public:
    explicit PreparedTexts(ado::Connection& conn);
    ~PreparedTexts();
    PreparedTexts(const PreparedTexts&) = delete;
    PreparedTexts& operator=(const PreparedTexts&) = delete;
    const QStringList& Texts() const { return texts_; }

private:
    ado::Connection& conn_;
    QStringList texts_;
};

// Whether a statement's text reads or writes rows (as opposed to a definition, a pragma, a transaction).
bool ReadsOrWritesRows(const QString& sqliteText);

// The value literals in a statement's text (quoted texts and X'…' blobs, outside names and comments)
// that are not marked as the program's constants by the comment /*const*/ right before them.
QStringList UnmarkedLiterals(const QString& sqliteText);

}  // namespace testsupport
