/*
 * Reads whole numbers out of line edits for a window's save or run, and refuses a text with a
 * message and a refocused box. The two-message reader picks one message and hands on to the
 * one-message reader, which tells it and ends in FocusSelected. SelectFocusedBox only selects the
 * text of the box that has the focus.
 */
#include "ui/NumberBox.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>

#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace ui {

namespace {

bool IsBlankOnly(const QString& text) {
    return vb::TrimKeyBlanks(text).isEmpty();
}

}  // namespace

std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& message,
                                 const QString& title, std::optional<int> ifEmpty) {
    const QString text = box ? box->text() : QString();
    // Only when the caller gives ifEmpty does a blank-only box return it; otherwise blank text
    // goes on to WholeNumber.
    if (ifEmpty && IsBlankOnly(text)) return ifEmpty;
    if (const std::optional<int> v = WholeNumber(text, low, high)) return v;
    MsgBox(message, vbInformation | vbOKOnly, title);
    if (box) FocusSelected(box);
    return std::nullopt;
}

std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& notWhole,
                                 const QString& outOfRange, const QString& title,
                                 std::optional<int> ifEmpty) {
    const QString text = box ? box->text() : QString();
    // outOfRange is chosen when IsWholeNumberText(text, low) holds, notWhole otherwise; a null box
    // counts as empty text.
    return ReadNumberBox(box, low, high, IsWholeNumberText(text, low) ? outOfRange : notWhole, title,
                         ifEmpty);
}

QString NotWholeNumberText(const QString& what) {
    return what + QStringLiteral("只能输入整数，不能输入小数、字母或其他字符！");
}

void SelectFocusedBox(QWidget* window) {
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Only an editable line edit inside window gets selected; a read-only one keeps its selection.
    if (box && window && window->isAncestorOf(box) && !box->isReadOnly()) box->selectAll();
}

void FocusSelected(QLineEdit* box) {
    if (!box) return;
    box->setFocus();
    box->selectAll();
}

}  // namespace ui
