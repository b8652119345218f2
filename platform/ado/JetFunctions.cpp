/*
 * Gives SQLite the VB-style functions that translated Jet statements call, and the JETTEXT
 * collation, all registered on one connection by RegisterJetFunctions. Each function reads its
 * arguments as SQLite values, turns text into QString, does the work through the vb runtime
 * helpers and hands back a SQLite result. A failure goes back through sqlite3_result_error with
 * the Jet texts, so the statement fails. Most functions give null for a null argument, but CInt,
 * CLng and Val fail as an invalid use of null.
 */
#include "ado/JetFunctions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <cmath>

#include "ado/JetText.h"
#include "vbrt/Vb.h"

namespace ado {

namespace {

// The byte count is read after sqlite3_value_text, so it measures the UTF-8 text that call
// produced; a null value gives a null QString.
QString TextArg(sqlite3_value* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed on return.
void ResultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

// Jet truth: null is false and a number is true when nonzero; text is true when it reads "true" in
// any case or a nonzero number, so " 2 " is true and "yes" is false.
bool Truthy(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            return sqlite3_value_int64(v) != 0;
        case SQLITE_FLOAT:
            return sqlite3_value_double(v) != 0.0;
        default: {
            const QString t = TextArg(v).trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            bool ok = false;
            const double d = t.toDouble(&ok);
            return ok && d != 0.0;
        }
    }
}

// SQLite has already computed every argument, so both branches are evaluated; the chosen value is
// returned with its own type.
void FnIif(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, Truthy(argv[0]) ? argv[1] : argv[2]);
}

// Reads "yyyy-mm-dd…" quickly; falls back to the general parser.
bool DatePart(sqlite3_value* v, int* y, int* m, int* d) {
    // A null is not a date; the caller tells null apart from unreadable text by the value's type.
    if (sqlite3_value_type(v) == SQLITE_NULL) return false;
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    // Fast path, for example "2024-03-07 10:00" gives 2024, 3 and 7 without calling the parser.
    if (t && n >= 10 && t[4] == '-' && t[7] == '-') {
        auto dig = [&](int i) { return t[i] >= '0' && t[i] <= '9'; };
        if (dig(0) && dig(1) && dig(2) && dig(3) && dig(5) && dig(6) && dig(8) && dig(9)) {
            *y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
            *m = (t[5] - '0') * 10 + (t[6] - '0');
            *d = (t[8] - '0') * 10 + (t[9] - '0');
            return true;
        }
    }
    // Any other text, and numbers as their text, go through vb::DayOfDateTime; an invalid day
    // means no date.
    const QDate date = vb::DayOfDateTime(TextArg(v));
    if (!date.isValid()) return false;
    *y = date.year();
    *m = date.month();
    *d = date.day();
    return true;
}

// Which picks the part: 0 year, 1 month, 2 day, as registered below.
template <int Which>
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int y = 0, m = 0, d = 0;
    // Null gives null; any other value that is not a date fails as a type mismatch.
    if (!DatePart(argv[0], &y, &m, &d)) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_error(ctx, kTypeMismatchText, -1);
        return;
    }
    sqlite3_result_int(ctx, Which == 0 ? y : Which == 1 ? m : d);
}

QString FormatNumber(double value, const QString& pattern) {
    // Patterns of the form "0", "0.00", "#0.0", "#,##0.00".
    const int dot = pattern.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < pattern.size() && (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')); ++i)
            ++decimals;
    QString s = QString::number(value, 'f', decimals);
    if (dot >= 0 && pattern.mid(dot + 1).startsWith(QLatin1Char('#'))) {
        while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// With one argument the value is returned as text; with two, the pattern decides between date and
// number formatting.
void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc < 2) {
        ResultText(ctx, TextArg(argv[0]));
        return;
    }
    const QString pattern = TextArg(argv[1]);
    const int type = sqlite3_value_type(argv[0]);
    // Any y, d, h, m or n in either case makes a date pattern, for example "yyyy-mm-dd" or
    // "hh:nn".
    const bool datePattern = pattern.contains(QLatin1Char('y'), Qt::CaseInsensitive) ||
                             pattern.contains(QLatin1Char('d'), Qt::CaseInsensitive) ||
                             pattern.contains(QLatin1Char('h'), Qt::CaseInsensitive) ||
                             pattern.contains(QLatin1Char('m'), Qt::CaseInsensitive) ||
                             pattern.contains(QLatin1Char('n'), Qt::CaseInsensitive);
    // Only text values are formatted as dates; a number with a date pattern goes to FormatNumber.
    if (type == SQLITE_TEXT && datePattern) {
        const QString t = TextArg(argv[0]);
        QDate date;
        QTime time;
        // Text that holds only a time gets the day 1899-12-30, the day VB dates count from.
        if (!vb::ParseDateAndTime(t, &date, &time)) {
            time = vb::ParseTime(t);
            if (time.isValid()) date = QDate(1899, 12, 30);
        }
        if (date.isValid()) {
            ResultText(ctx, vb::FormatDate(date, time, pattern));
            return;
        }
        // Text that reads as neither a date nor a time comes back unchanged.
        ResultText(ctx, t);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        ResultText(ctx, FormatNumber(sqlite3_value_double(argv[0]), pattern));
        return;
    }
    ResultText(ctx, TextArg(argv[0]));
}

// Two arguments are (text, sought); with three or four, the start comes first as in VB's InStr,
// and a fourth argument of 1 compares without case.
void FnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    int start = 1;
    sqlite3_value* hay = argv[0];
    sqlite3_value* needle = argv[1];
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    if (argc >= 3) {
        start = sqlite3_value_int(argv[0]);
        hay = argv[1];
        needle = argv[2];
        if (argc == 4 && sqlite3_value_int(argv[3]) == 1) cs = Qt::CaseInsensitive;
    }
    if (sqlite3_value_type(hay) == SQLITE_NULL || sqlite3_value_type(needle) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The null check comes first, so a null text gives null even when the start is below 1.
    if (start < 1) {
        sqlite3_result_error(ctx, kInvalidCallText, -1);
        return;
    }
    const QString h = TextArg(hay), n = TextArg(needle);
    // offsetUnits is the number of QChar units that vb::Mid skipped, and it maps idx back into h.
    // For example, with h "abcabc", "c" and start 4: from is "abc", offsetUnits is 3, idx is 2,
    // and the answer is vb::Len("abcab")+1, which is 6.
    const QString from = vb::Mid(h, start);
    const int offsetUnits = h.size() - from.size();
    const int idx = from.indexOf(n, 0, cs);
    // Not found gives 0, as InStr does.
    if (idx < 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, vb::Len(h.left(offsetUnits + idx)) + 1);
}

// The count is read with sqlite3_value_int, so a null or non-numeric count becomes 0.
void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, vb::Left(TextArg(argv[0]), sqlite3_value_int(argv[1])));
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, vb::Right(TextArg(argv[0]), sqlite3_value_int(argv[1])));
}

// Without a third argument, -1 is passed to vb::Mid as the length.
void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, vb::Mid(TextArg(argv[0]), sqlite3_value_int(argv[1]), argc > 2 ? sqlite3_value_int(argv[2]) : -1));
}

// ok is false for null and for text that is not wholly a number after trimming, for example
// "12abc".
double NumberArg(sqlite3_value* v, bool* ok) {
    *ok = true;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_NULL:
            *ok = false;
            return 0;
        default: {
            bool parsed = false;
            const double d = TextArg(v).trimmed().toDouble(&parsed);
            *ok = parsed;
            return d;
        }
    }
}

// Long selects vb::CLng, otherwise vb::CInt.
template <bool Long>
void FnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_error(ctx, kInvalidUseOfNullText, -1);
        return;
    }
    bool ok = false;
    const double d = NumberArg(argv[0], &ok);
    if (!ok) {
        sqlite3_result_error(ctx, kTypeMismatchText, -1);
        return;
    }
    // vb::Overflow is caught here and reported through SQLite, so no exception passes through
    // SQLite's frames.
    try {
        if (Long)
            sqlite3_result_int(ctx, vb::CLng(d));
        else
            sqlite3_result_int(ctx, vb::CInt(d));
    } catch (const vb::Overflow&) {
        sqlite3_result_error(ctx, kOverflowText, -1);
    }
}

// Integers and reals are returned as they are; only text goes through vb::Val.
void FnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (type == SQLITE_FLOAT) return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    if (type == SQLITE_NULL) {
        sqlite3_result_error(ctx, kInvalidUseOfNullText, -1);
        return;
    }
    const double d = vb::Val(TextArg(argv[0]));
    // A whole result below 9e15 in size, where doubles still hold every integer exactly, comes
    // back as an integer: 42.0 gives 42, while 2.5 stays a real.
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::Len(TextArg(argv[0])));
}

void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, vb::Trim(TextArg(argv[0])));
}

// Local time, in the yyyy-MM-dd form that DatePart's fast path reads. It is registered without
// SQLITE_DETERMINISTIC because each call may differ.
void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// SQLite hands over the byte lengths of both texts, which JetTextCompare receives as they are.
int CollateJetText(void*, int alen, const void* a, int blen, const void* b) {
    return JetTextCompare(static_cast<const char*>(a), alen, static_cast<const char*>(b), blen);
}

}  // namespace

// Functions are registered by name and argument count, so format, instr and mid have one entry per
// count; these share one body, which branches on argc.
void RegisterJetFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        int flags;
    };
    const Fn fns[] = {
        {"iif", 3, FnIif, flags},
        {"format", 1, FnFormat, flags},
        {"format", 2, FnFormat, flags},
        {"year", 1, FnDatePart<0>, flags},
        {"month", 1, FnDatePart<1>, flags},
        {"day", 1, FnDatePart<2>, flags},
        {"instr", 2, FnInstr, flags},
        {"instr", 3, FnInstr, flags},
        {"instr", 4, FnInstr, flags},
        {"jetleft", 2, FnLeft, flags},
        {"jetright", 2, FnRight, flags},
        {"mid", 2, FnMid, flags},
        {"mid", 3, FnMid, flags},
        {"cint", 1, FnCInt<false>, flags},
        {"clng", 1, FnCInt<true>, flags},
        {"val", 1, FnVal, flags},
        {"len", 1, FnLen, flags},
        {"trim", 1, FnTrim, flags},
        {"now", 0, FnNow, SQLITE_UTF8},
    };
    for (const Fn& f : fns) sqlite3_create_function_v2(db, f.name, f.argc, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "JETTEXT", SQLITE_UTF8, nullptr, CollateJetText, nullptr);
}

}  // namespace ado
