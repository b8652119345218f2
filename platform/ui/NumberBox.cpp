#include "ui/NumberBox.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>

#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace ui {

namespace {

// The text without the blanks at its ends: the blanks a key is trimmed of (vb::IsKeyBlank), a wide or
// no-break one as well as a tab or a line end, so that a box is empty, or holds a number, by the one rule.
QStringView Core(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && vb::IsKeyBlank(text.at(from))) ++from;
    while (to > from && vb::IsKeyBlank(text.at(to - 1))) --to;
    return QStringView(text).mid(from, to - from);
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

bool IsWholeNumberText(const QString& text, int low) {
    QStringView core = Core(text);
    if (low < 0 && core.startsWith(QLatin1Char('-'))) core = core.mid(1);
    return !core.isEmpty() && std::all_of(core.begin(), core.end(), IsDigit);
}

std::optional<double> DecimalNumber(const QString& text) {
    const QStringView core = Core(text);
    qsizetype i = core.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, points = 0;
    for (; i < core.size(); ++i) {
        const QChar c = core.at(i);
        if (c == QLatin1Char('.')) {
            if (++points > 1) return std::nullopt;
        } else if (IsDigit(c)) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    bool ok = false;
    const double v = core.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> WholeNumber(const QString& text, int low, int high) {
    const QString core = Core(text).toString();
    qsizetype from = 0;
    const qsizetype to = core.size();
    if (from == to) return std::nullopt;
    const bool negative = core.at(from) == QLatin1Char('-');
    if (negative) {
        if (low >= 0) return std::nullopt;
        ++from;
    }
    if (from == to) return std::nullopt;
    long long value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = core.at(i);
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Far beyond any int: stop before the sum itself overflows.
        if (value > 100000000000LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& message,
                                 const QString& title, std::optional<int> ifEmpty) {
    const QString text = box ? box->text() : QString();
    if (ifEmpty && Core(text).isEmpty()) return ifEmpty;
    if (const std::optional<int> v = WholeNumber(text, low, high)) return v;
    MsgBox(message, vbInformation | vbOKOnly, title);
    if (box) FocusSelected(box);
    return std::nullopt;
}

std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& notWhole,
                                 const QString& outOfRange, const QString& title,
                                 std::optional<int> ifEmpty) {
    const QString text = box ? box->text() : QString();
    return ReadNumberBox(box, low, high, IsWholeNumberText(text, low) ? outOfRange : notWhole, title,
                         ifEmpty);
}

QString NotWholeNumberText(const QString& what) {
    return what + QStringLiteral("只能输入整数，不能输入小数、字母或其他字符！");
}

void SelectFocusedBox(QWidget* window) {
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box && window && window->isAncestorOf(box) && !box->isReadOnly()) box->selectAll();
}

void FocusSelected(QLineEdit* box) {
    if (!box) return;
    box->setFocus();
    box->selectAll();
}

}  // namespace ui
