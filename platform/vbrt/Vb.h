#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// The VB conversion rules the record layer and the forms depend on.
namespace vb {

// Val: the leading number of a text (blanks ignored, stops at the first character that does not fit,
// "&H" hexadecimal and "&O" octal prefixes); 0 when there is none.
double Val(const QString& text);
double Val(const QVariant& value);

// CInt / CLng: banker's rounding (half to even); throw vb::Overflow outside the range and
// vb::TypeMismatch for text that is not a number. Null is a type mismatch (VB "Invalid use of Null").
int16_t CInt(double value);
int32_t CLng(double value);
int16_t CInt(const QVariant& value);
int32_t CLng(const QVariant& value);
double CDbl(const QVariant& value);
bool CBool(const QVariant& value);

// CStr of a Single: at most 7 significant digits; of a Double: at most 15; never a trailing ".0";
// exponent form as VB writes it ("1E+20", "1.5E-07").
QString CStrSingle(float value);
QString CStrDouble(double value);
QString CStr(const QVariant& value);

// Text of a value joined to "" (a null gives "").
QString Text(const QVariant& value);

// Character-counted text functions (a character is a Unicode code point).
int Len(const QString& text);
QString Left(const QString& text, int count);
QString Right(const QString& text, int count);
QString Mid(const QString& text, int start1, int count = -1);  // start is 1-based
QString Trim(const QString& text);                             // blanks only, as VB
QString LTrim(const QString& text);
QString RTrim(const QString& text);
// The blanks of a key (an employee number, a code, a name that records refer to): every white space
// character, the ASCII blank and the controls tab to carriage return, and the wide ones an input method
// gives (U+00A0, U+3000 and the rest). Editors, runs and searches all ask these, so that a key one of them
// accepts is never one another calls blank at an end.
bool IsKeyBlank(QChar c);
QString TrimKeyBlanks(const QString& text);
bool HasKeyBlankAtEnd(const QString& text);
// The same characters for SQL's trim(x, chars): "char(9,10,…)".
QString KeyBlankSqlChars();
// What no key may hold within it: a control character (a tab, a line end) or a line or paragraph separator.
// Only a paste brings one into a box, often with more than the key (two cells of a sheet), so an editor
// refuses it naming the box. At the ends of a key the blanks among them (a tab or a line end that a cell
// copied from a sheet brings) are blanks like the rest, trimmed by TrimKeyBlanks: HasKeyControl looks
// within those, so every editor, run and search that asks it agrees with the blank rule.
bool IsKeyControl(QChar c);
bool HasKeyControl(const QString& text);
// The one way a text typed into a box is read as a whole number. The whole text must be the number: ASCII
// digits, with a minus in front only where low is below zero, blanks at either end aside (IsKeyBlank).
// Anything else (a letter typed for a digit, a fraction, a sign the range has no room for, "1e1", "+5", a
// full-width digit) is no number, and so is a number outside low..high: it is never taken by its leading
// digits nor moved into the range.
std::optional<int> WholeNumber(const QString& text, int low, int high);
// The same for a box that takes fractions: digits with at most one point and a leading minus, the whole
// text and nothing else.
std::optional<double> DecimalNumber(const QString& text);
// Whether text is written as a whole number a box of low.. may hold, however many its digits: ASCII
// digits, with a minus in front only where low is below zero, blanks at either end aside. One that
// WholeNumber does not take is then a number out of range, never "no number".
bool IsWholeNumberText(const QString& text, int low);
// Cut to at most width characters; a shorter text is returned unchanged.
QString CutToWidth(const QString& text, int width);

// Format of dates: "yyyy-mm-dd", "hh:mm", "hh:mm:ss", "yyyymm", "yyyy", "mm", "dd", "m", "d" as VB reads
// them.
QString FormatDate(const QDateTime& value, const QString& pattern);
QString FormatDate(const QDate& value, const QString& pattern);
// The same without a QDateTime: building a local one asks the C library for the zone each time, which a
// statement formatting every row of a large list cannot afford.
QString FormatDate(const QDate& date, const QTime& time, const QString& pattern);
// Parses the date and time texts the system stores ("yyyy-mm-dd", "yyyy-m-d", "yyyy/mm/dd", "m/d/yyyy",
// "hh:mm", "hh:mm:ss", "yyyy-mm-dd hh:mm[:ss]"). Invalid results when the text is none of these.
QDate ParseDate(const QString& text);
QTime ParseTime(const QString& text);
QDateTime ParseDateTime(const QString& text);
// ParseDateTime's reading into its parts; false (and nothing set) where the text is no date.
bool ParseDateAndTime(const QString& text, QDate* date, QTime* time);
// The day of what ParseDateTime reads (invalid where it reads nothing), without building a local date-time.
QDate DayOfDateTime(const QString& text);
bool IsDate(const QString& text);

// Their texts are the ones the user reads after "保存未成功！", so they are the Chinese runtime's (UTF-8).
struct Overflow : std::exception {
    const char* what() const noexcept override { return "溢出"; }
};
struct TypeMismatch : std::exception {
    const char* what() const noexcept override { return "类型不匹配"; }
};

}  // namespace vb
