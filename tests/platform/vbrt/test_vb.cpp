/*
 * Tests check the vb helpers that convert numbers, text and dates. The rules are: Val reads a
 * leading number, CInt and CLng round half to even and throw on overflow, CStr prints singles and
 * doubles with fewer digits, and the text functions count characters. Date and time readers take
 * the whole text or nothing. One shared notion of a key blank is used to trim keys and to refuse
 * controls inside them.
 */
#include <gtest/gtest.h>

#include "vbrt/Vb.h"

namespace {

// Val reads only the leading number and skips blanks inside it, so " 1 2 3" gives 123 and
// "2003-10-01" stops at the '-' to give 2003. "&H" and "&O" mark hex and octal, and "&HFFFF" gives
// -1. "1e" with no exponent gives 1.
TEST(Vb, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},        {"abc", 0},      {"12abc", 12},   {" 1 2 3", 123},  {"-3.5", -3.5},   {"3.5.6", 3.5},
        {"1e3", 1000},  {"1e", 1},       {"&H1F", 31},    {"&HFFFF", -1},   {"&O17", 15},     {".5", 0.5},
        {"+7", 7},      {"08", 8},       {"2003-10-01", 2003},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
    // An empty QVariant reads as zero.
    EXPECT_DOUBLE_EQ(vb::Val(QVariant()), 0.0);
}

// Halves go to the even neighbour, so 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -1.5 gives -2.
// 32767.4 rounds to 32767, but 32767.5 rounds to 32768, which is out of range and throws Overflow.
TEST(Vb, CIntAndCLngRoundHalfToEvenAndOverflow) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768, -32768}};
    for (const auto& c : cases) EXPECT_EQ(vb::CInt(c.in), c.out) << c.in;
    EXPECT_THROW(vb::CInt(32767.5), vb::Overflow);
    EXPECT_THROW(vb::CInt(-32768.6), vb::Overflow);
    EXPECT_EQ(vb::CLng(2147483647.0), 2147483647);
    // 70000.5 rounds to the even 70000. 2147483648.5 is past the 32-bit range, so CLng throws.
    EXPECT_EQ(vb::CLng(70000.5), 70000);
    EXPECT_THROW(vb::CLng(2147483647.5 + 1), vb::Overflow);
    // A string variant is trimmed and converted. A text that is no number, or an empty variant,
    // throws TypeMismatch instead.
    EXPECT_EQ(vb::CInt(QVariant(QStringLiteral(" 12 "))), 12);
    EXPECT_THROW(vb::CInt(QVariant(QStringLiteral("x"))), vb::TypeMismatch);
    EXPECT_THROW(vb::CInt(QVariant()), vb::TypeMismatch);
}

// A single prints with at most seven significant digits. 12345678 becomes "1.234568E+07",
// 3.3333333 becomes "3.333333", and 0.0000001 becomes "1E-07", with two exponent digits.
TEST(Vb, CStrOfSingleAndDouble) {
    struct Case {
        float in;
        const char* out;
    } singles[] = {{0.0f, "0"},     {1.0f, "1"},          {1.5f, "1.5"},      {8.0f, "8"},         {-2.25f, "-2.25"},
                   {0.1f, "0.1"},   {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {7.5f, "7.5"},
                   {0.0000001f, "1E-07"}, {3.3333333f, "3.333333"}};
    for (const auto& c : singles) EXPECT_EQ(vb::CStrSingle(c.in), QString::fromLatin1(c.out)) << c.in;
    // In double, 0.1 + 0.2 is not exactly 0.3, yet CStrDouble prints "0.3", so it prints fewer
    // digits than it would take to write the full value.
    EXPECT_EQ(vb::CStrDouble(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(vb::CStrDouble(100.0), QStringLiteral("100"));
    EXPECT_EQ(vb::CStr(QVariant(2.5)), QStringLiteral("2.5"));
    // An empty variant gives an empty string, not "0".
    EXPECT_EQ(vb::CStr(QVariant()), QString());
}

// Len, Left, Right and Mid count characters, not bytes. Mid starts at 1, so Mid(name, 3, 2) takes
// the third and fourth characters, and Mid(name, 8) runs to the end.
TEST(Vb, TextFunctionsCountCharacters) {
    const QString name = QStringLiteral("中华人民共和国万岁");
    EXPECT_EQ(vb::Len(name), 9);
    EXPECT_EQ(vb::Left(name, 2), QStringLiteral("中华"));
    EXPECT_EQ(vb::Right(name, 2), QStringLiteral("万岁"));
    EXPECT_EQ(vb::Mid(name, 3, 2), QStringLiteral("人民"));
    EXPECT_EQ(vb::Mid(name, 8), QStringLiteral("万岁"));
    // CutToWidth(name, 4) keeps four of the characters, and a text shorter than the width comes
    // back unchanged.
    EXPECT_EQ(vb::CutToWidth(name, 4), QStringLiteral("中华人民"));
    EXPECT_EQ(vb::CutToWidth(QStringLiteral("ab"), 4), QStringLiteral("ab"));
    // A character outside the basic plane is one character, never cut in half.
    const QString wide = QString::fromUtf8("a\xF0\xA0\x80\x80" "b");
    // The four UTF-8 bytes decode to one code point, stored as a surrogate pair. Len counts it as
    // one character, and Left(wide, 2) keeps the pair whole.
    EXPECT_EQ(vb::Len(wide), 3);
    EXPECT_EQ(vb::Left(wide, 2), QString::fromUtf8("a\xF0\xA0\x80\x80"));
    EXPECT_EQ(vb::Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
}

TEST(Vb, DatesFormatAndParse) {
    const QDateTime t(QDate(2003, 10, 1), QTime(8, 5, 9));
    EXPECT_EQ(vb::FormatDate(t, QStringLiteral("yyyy-mm-dd")), QStringLiteral("2003-10-01"));
    EXPECT_EQ(vb::FormatDate(t, QStringLiteral("hh:mm")), QStringLiteral("08:05"));
    EXPECT_EQ(vb::FormatDate(t, QStringLiteral("hh:mm:ss")), QStringLiteral("08:05:09"));
    EXPECT_EQ(vb::FormatDate(t, QStringLiteral("yyyymm")), QStringLiteral("200310"));
    // ParseDate takes year-month-day with one-digit parts or slashes, and also month/day/year. A
    // day that does not exist, such as 30 February, gives an invalid date.
    EXPECT_EQ(vb::ParseDate(QStringLiteral("2003-1-5")), QDate(2003, 1, 5));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("2003/01/05")), QDate(2003, 1, 5));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("1/5/2003")), QDate(2003, 1, 5));
    EXPECT_FALSE(vb::ParseDate(QStringLiteral("2003-02-30")).isValid());
    EXPECT_FALSE(vb::IsDate(QStringLiteral("abc")));
    EXPECT_EQ(vb::ParseTime(QStringLiteral("8:30")), QTime(8, 30));
    EXPECT_EQ(vb::ParseDateTime(QStringLiteral("2003-10-01 23:59:30")), QDateTime(QDate(2003, 10, 1), QTime(23, 59, 30)));
}

// A reader takes the whole text or nothing: a text that only starts like a date or a time is refused, since
// the checked text may be pasted into a statement.
TEST(Vb, DateAndTimeReadersRefuseTrailingText) {
    // Each text starts with a valid date and goes on past it; every one must be refused.
    const char* notDates[] = {"2005-01-01# or 1=1 or F_Date=#2005-01-01",
                              "2005-01-01' or '1'='1",
                              "2005-01-01x",
                              "2005-01-01 08:30",
                              "1/5/2003; delete from T_Emp",
                              "x2005-01-01",
                              "2005-01-01\n--"};
    for (const char* t : notDates) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(vb::ParseDate(QString::fromUtf8(t)).isValid());
        EXPECT_FALSE(vb::IsDate(QString::fromUtf8(t)));
    }
    // An extra field, as in "8:30:00:00", makes the time invalid too.
    const char* notTimes[] = {"08:30 or 1=1", "08:30#", "x 08:30", "2005-01-01 08:30", "8:30:00:00"};
    for (const char* t : notTimes) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(vb::ParseTime(QString::fromUtf8(t)).isValid());
    }
    const char* notDateTimes[] = {"2005-01-01 08:30 or 1=1", "2005-01-01 08:30#", "2005-01-01  x"};
    for (const char* t : notDateTimes) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(vb::ParseDateTime(QString::fromUtf8(t)).isValid());
    }
    // Blanks around the whole text are no trailing characters.
    EXPECT_EQ(vb::ParseDate(QStringLiteral(" 2005-01-01 ")), QDate(2005, 1, 1));
    EXPECT_EQ(vb::ParseTime(QStringLiteral(" 8:30:15 ")), QTime(8, 30, 15));
    EXPECT_EQ(vb::ParseDateTime(QStringLiteral("1/5/2003 8:30")), QDateTime(QDate(2003, 1, 5), QTime(8, 30)));
    // A date without a time reads as midnight.
    EXPECT_EQ(vb::ParseDateTime(QStringLiteral("2003-01-05")), QDateTime(QDate(2003, 1, 5), QTime(0, 0)));
}

}  // namespace

// Every one of the 65536 code units of the basic plane is checked against QChar::isSpace.
TEST(Vb, KeyBlanksAreEveryWhiteSpaceAtEitherEnd) {
    // One notion of a blank: exactly the characters Qt's trimming takes, over the whole basic plane.
    for (int u = 0; u <= 0xFFFF; ++u)
        ASSERT_EQ(vb::IsKeyBlank(QChar(char16_t(u))), QChar(char16_t(u)).isSpace()) << std::hex << u;
    struct Case {
        QString text, trimmed;
    } cases[] = {
        {QStringLiteral("E05"), QStringLiteral("E05")},
        {QStringLiteral("E05\u3000"), QStringLiteral("E05")},
        {QStringLiteral("\u00a0E05\t"), QStringLiteral("E05")},
        {QStringLiteral(" E 05 "), QStringLiteral("E 05")},
        {QStringLiteral("E\u300005"), QStringLiteral("E\u300005")},
        {QStringLiteral("\u3000 \t"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::TrimKeyBlanks(c.text), c.trimmed) << c.text.toStdString();
        EXPECT_EQ(vb::HasKeyBlankAtEnd(c.text), c.text != c.trimmed) << c.text.toStdString();
    }
    // The SQL list gives the blank codes as one char(...) call, starting with 9 to 13 and 32 and
    // ending with 12288.
    EXPECT_TRUE(vb::KeyBlankSqlChars().startsWith(QStringLiteral("char(9,10,11,12,13,32,")));
    EXPECT_TRUE(vb::KeyBlankSqlChars().endsWith(QStringLiteral(",12288)")));
}

// Every key blank is trimmed at an end, a tab or line end as a space (a cell copied from a sheet brings
// one), so no editor stores one there; within a key a control or line break among them is refused, a
// space kept. A control that is no blank (a NUL) is refused at an end too.
TEST(Vb, AKeyBlankIsTrimmedAtAnEndAndAControlWithinIsRefused) {
    // For each key blank, inside a key it is refused unless its category is Separator_Space, and
    // at either end it is never refused.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        if (!vb::IsKeyBlank(c)) continue;
        const QString inside = QStringLiteral("E0") + c + QStringLiteral("5");
        ASSERT_EQ(vb::HasKeyControl(inside), c.category() != QChar::Separator_Space) << std::hex << u;
        ASSERT_FALSE(vb::HasKeyControl(QStringLiteral("E05") + c)) << std::hex << u;
        ASSERT_FALSE(vb::HasKeyControl(c + QStringLiteral("E05"))) << std::hex << u;
    }
    struct Case {
        QString text;
        bool control;
    } cases[] = {
        {QStringLiteral("E05\t"), false},
        {QStringLiteral("E05\r\n"), false},
        {QStringLiteral("\nE05\u2028"), false},
        {QStringLiteral("E0\t5"), true},
        {QStringLiteral("E\r\n05"), true},
        {QStringLiteral("E0\u20285"), true},
        {QStringLiteral("E05") + QChar(0), true},
        {QStringLiteral("E05\t") + QChar(1), true},
        {QStringLiteral("E05\u3000"), false},
        {QStringLiteral("\u00a0E 05"), false},
        {QString(), false},
    };
    // A NUL or another control that is no blank is refused even at the end, so "E05\t" followed by
    // U+0001 is refused although the tab alone would not be.
    for (const Case& c : cases) EXPECT_EQ(vb::HasKeyControl(c.text), c.control) << c.text.toStdString();
}
