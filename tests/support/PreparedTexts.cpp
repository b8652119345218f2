/*
 * Collects statement texts through SQLite's trace hook into the watch's list. Two scanners work on
 * such texts: one tells whether a statement touches rows, the other lists the literal values not
 * preceded by the constant mark.
 */
#include "support/PreparedTexts.h"

#include <sqlite3.h>

#include "ado/Connection.h"

namespace testsupport {

namespace {

int OnTrace(unsigned type, void* context, void*, void* text) {
    // The last argument is the statement's text as prepared; context is the list registered by the
    // constructor.
    if (type == SQLITE_TRACE_STMT && text)
        static_cast<QStringList*>(context)->append(QString::fromUtf8(static_cast<const char*>(text)));
    return 0;
}

}  // namespace

PreparedTexts::PreparedTexts(ado::Connection& conn) : conn_(conn) {
    sqlite3_trace_v2(conn_.Handle(), SQLITE_TRACE_STMT, &OnTrace, &texts_);
}

PreparedTexts::~PreparedTexts() {
    // Unregistered so the hook no longer appends to a list that is gone.
    if (conn_.Handle()) sqlite3_trace_v2(conn_.Handle(), 0, nullptr, nullptr);
}

bool ReadsOrWritesRows(const QString& sqliteText) {
    QString t = sqliteText.trimmed().toLower();
    while (t.startsWith(u'(')) t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1String("explain"))) {
        t = t.mid(7).trimmed();
        // EXPLAIN and EXPLAIN QUERY PLAN are skipped: "explain query plan select 1" becomes
        // "select 1", mid(4) dropping "plan".
        if (t.startsWith(QLatin1String("query"))) t = t.mid(5).trimmed().mid(4).trimmed();
    }
    for (const char* w : {"select", "insert", "update", "delete", "replace", "with", "values"})
        if (t.startsWith(QLatin1String(w))) return true;
    return false;
}

QStringList UnmarkedLiterals(const QString& s) {
    static const QString mark = QStringLiteral("/*const*/");
    QStringList found;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // Names in double quotes, brackets or backticks are skipped to their closing sign; an
        // unclosed one ends the scan.
        if (c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype e = s.indexOf(close, i + 1);
            i = e < 0 ? n : e + 1;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            const qsizetype e = s.indexOf(u'\n', i + 2);
            i = e < 0 ? n : e + 1;
        } else if (c == u'\'') {
            qsizetype start = i;
            // For an X'…' blob the x belongs to the literal.
            if (i > 0 && (s[i - 1] == u'x' || s[i - 1] == u'X')) --start;
            qsizetype j = i + 1;
            while (j < n && !(s[j] == u'\'' && (j + 1 >= n || s[j + 1] != u'\''))) j += s[j] == u'\'' ? 2 : 1;
            const QString literal = s.mid(start, j + 1 - start);
            if (s.mid(start - mark.size(), mark.size()) != mark) found << literal;
            i = j + 1;
        } else {
            ++i;
        }
    }
    return found;
}

}  // namespace testsupport
