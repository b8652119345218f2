/*
 * Implements a line-edit date box that keeps a date, a range, a display format and whether it
 * holds a date at all, and shows the date as its text. Keys go through keyPressEvent: digits
 * overwrite the text in place while it keeps the date's shape, Up and Down step one part, and
 * Alt+Down opens a calendar popup. Commit parses the text and either takes it through setDate or
 * shows the kept date again and tells why in a message. Enter, leaving the box, OpenCalendar,
 * StepPart and CommitAll all call Commit, and telling_ stops the message's own focus change from
 * committing a second time.
 */
#include "ui/DateBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

namespace ui {

namespace {

// The separators that Parse's split form accepts; Overwrite jumps to the next part on them, and
// keyPressEvent lets them through.
bool IsSeparator(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

// A fixed form for messages, whatever format_ is, so that the range and the date always read the
// same way.
QString Shown(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    Show();
}

DateBox::~DateBox() = default;

void DateBox::setDate(QDate date) {
    if (!date.isValid()) return;
    if (date < min_ || date > max_) {
        // A date the box cannot hold (a stored 1700-01-01) is shown as it is, never as the nearer end of the
        // range: the box holds no date then, and taking it (Commit) tells why.
        empty_ = true;
        setText(date.toString(format_));
        return;
    }
    // A box that held no date signals even when the date matches the stored one, because the box
    // now holds a date again.
    const bool changed = date != date_ || empty_;
    date_ = date;
    empty_ = false;
    Show();
    if (changed) emit dateChanged(date_);
}

void DateBox::setNoDate() {
    empty_ = true;
    Show();
}

void DateBox::setMinimumDate(QDate min) {
    if (!min.isValid()) return;
    // A minimum past the maximum pulls the maximum up with it; for example, min 2030-01-01 against
    // max 2020-12-31 gives the single day 2030-01-01.
    setDateRange(min, std::max(min, max_));
}

void DateBox::setMaximumDate(QDate max) {
    if (!max.isValid()) return;
    setDateRange(std::min(min_, max), max);
}

void DateBox::setDateRange(QDate min, QDate max) {
    if (!min.isValid() || !max.isValid()) return;
    // Arguments given in the wrong order are put in order rather than refused.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    // A box showing no date keeps showing none: a new range is no date the user gave.
    if (empty_) {
        // The hidden date is clamped silently, with no signal and no text, so that date() stays
        // inside the range.
        date_ = std::clamp(date_, min_, max_);
        return;
    }
    // Going through setDate emits dateChanged when the clamp moves the date; for example, date
    // 2000-01-01 with a new min of 2010-01-01 shows and signals 2010-01-01.
    setDate(std::clamp(date_, min_, max_));
}

void DateBox::setDisplayFormat(const QString& format) {
    if (format.isEmpty()) return;
    format_ = format;
    Show();
}

void DateBox::setCalendarPopup(bool on) {
    popup_ = on;
    // The action is made once; later calls only show or hide it.
    if (on && !calendarAction_) {
        calendarAction_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        calendarAction_->setObjectName(QStringLiteral("calendar"));
        ui::Connect(calendarAction_, &QAction::triggered, this, [this] { OpenCalendar(); });
    }
    if (calendarAction_) calendarAction_->setVisible(on);
}

void DateBox::Show() {
    setText(empty_ ? QString() : date_.toString(format_));
}

QDate DateBox::Parse(const QString& typed) const {
    const QString text = typed.trimmed();
    // The display format is tried first, then the fixed forms below, whatever the format is.
    QDate d = QDate::fromString(text, format_);
    if (d.isValid()) return d;
    // The backreference makes both separators the same, so "2026/03-15" matches neither form and
    // is refused.
    static const QRegularExpression parted(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = parted.match(text);
    // An impossible day such as 2026-02-30 builds an invalid QDate, so it is told as no date
    // rather than as out of range.
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = joined.match(text);
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate();
}

bool DateBox::Commit() {
    const QString typed = text();
    // Unchanged text takes nothing: no signal and no message. A box with no date accepts blank
    // text.
    if (empty_ ? typed.trimmed().isEmpty() : typed == date_.toString(format_)) return true;
    const QDate d = Parse(typed);
    if (d.isValid() && d >= min_ && d <= max_) {
        setDate(d);
        Show();
        return true;
    }
    // The box shows its date again before the message, so leaving the box for the message finds nothing
    // left to take.
    Show();
    QString why;
    if (d.isValid())
        why = QStringLiteral("%1不在可输入的日期范围（%2至%3）内。").arg(Shown(d), Shown(min_), Shown(max_));
    else
        why = QStringLiteral("“%1”不是正确的日期，请按年月日输入，如2026-03-15、20260315或2026/03/15。")
                  .arg(typed.trimmed());
    // While the message is up, the focus leaving the box must not start another Commit.
    telling_ = true;
    MsgBox(why + (empty_ ? QStringLiteral("请重新输入。") : QStringLiteral("日期仍为%1。").arg(Shown(date_))),
           vbInformation, LoadResString(12));
    telling_ = false;
    return false;
}

bool DateBox::CommitAll(QWidget* form) {
    // Stops at the first refusal, so only one message is shown; boxes after it are not committed
    // yet.
    for (DateBox* box : form->findChildren<DateBox*>()) {
        if (!box->Commit()) {
            if (box->isEnabled() && box->isVisible()) box->setFocus();
            return false;
        }
    }
    return true;
}

// The text has the shape of the box's date: digits where the date has digits, its separators elsewhere.
bool DateBox::InShape() const {
    // The shape comes from the kept date, not from the text; with yyyy-MM-dd, the text "2026-3-15"
    // has 9 characters against 10, so typing falls back to a normal insert.
    const QString shape = date_.toString(format_);
    const QString t = text();
    if (t.size() != shape.size()) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (shape[i].isDigit() ? !t[i].isDigit() : t[i] != shape[i]) return false;
    }
    return true;
}

void DateBox::Overwrite(QChar c) {
    QString t = text();
    qsizetype p = cursorPosition();
    if (IsSeparator(c)) {
        // A separator moves on to the next part.
        while (p < t.size() && t[p].isDigit()) ++p;
        while (p < t.size() && !t[p].isDigit()) ++p;
        if (p >= t.size()) return Beep();
        setCursorPosition(static_cast<int>(p));
        return;
    }
    while (p < t.size() && !t[p].isDigit()) ++p;
    if (p >= t.size()) return Beep();
    t[p] = c;
    ++p;
    while (p < t.size() && !t[p].isDigit()) ++p;
    setText(t);
    setCursorPosition(static_cast<int>(p));
}

// Up and Down step the year, month or day under the cursor, as the date's own arrows would.
void DateBox::StepPart(int step) {
    const int cursor = cursorPosition();
    const QDate from = Parse(text());
    // Text that is no date is told through Commit instead of being stepped.
    if (!from.isValid()) {
        Commit();
        return;
    }
    // The cursor position is read as a position in format_, which holds while the text is in the
    // date's shape.
    qsizetype i = std::min<qsizetype>(cursor, format_.size() - 1);
    // A cursor just after a part steps that part: at 4 in yyyy-MM-dd the index falls back to 3
    // ('y'), so the year steps.
    if (i > 0 && !format_[i].isLetter()) --i;
    const QChar part = i >= 0 && i < format_.size() ? format_[i] : QLatin1Char('d');
    QDate next = part == QLatin1Char('y')   ? from.addYears(step)
                 : part == QLatin1Char('M') ? from.addMonths(step)
                                            : from.addDays(step);
    setDate(std::clamp(next, min_, max_));
    Show();
    // setText moves the cursor to the end, so it is put back on the same part for repeated steps.
    setCursorPosition(cursor);
}

void DateBox::OpenCalendar() {
    // Committing first opens the calendar on the typed date; text that is refused opens nothing.
    if (!isEnabled() || isReadOnly() || !Commit()) return;
    if (calendarFrame_) calendarFrame_->close();
    auto* frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(QStringLiteral("calendarFrame"));
    // The frame deletes itself on close, which empties the QPointer calendarFrame_.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* calendar = new QCalendarWidget(frame);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(min_, max_);
    calendar->setSelectedDate(date_);
    layout->addWidget(calendar);
    auto pick = [this, frame](QDate d) {
        setDate(d);
        frame->close();
    };
    ui::Connect(calendar, &QCalendarWidget::clicked, this, pick);
    ui::Connect(calendar, &QCalendarWidget::activated, this, pick);
    calendarFrame_ = frame;
    // The popup opens just below the box.
    frame->move(mapToGlobal(QPoint(0, height())));
    frame->show();
    calendar->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event) try {
    // Keypad and Shift are ignored, so keypad digits and shifted separators count as plain keys.
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Commit();
            // Enter is still passed to QLineEdit after Commit, whether Commit took the text or
            // not.
            QLineEdit::keyPressEvent(event);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (mods == Qt::AltModifier && event->key() == Qt::Key_Down) {
                if (popup_) OpenCalendar();
            } else if (mods == Qt::NoModifier && !isReadOnly()) {
                StepPart(event->key() == Qt::Key_Up ? 1 : -1);
            }
            // Arrows are always consumed, so QLineEdit never moves the cursor on them.
            event->accept();
            return;
        default:
            break;
    }
    const QString typed = event->text();
    if (isReadOnly() || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        typed.size() != 1 || !typed[0].isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed[0];
    event->accept();
    // Any other printable character beeps and never reaches the text.
    if (!c.isDigit() && !IsSeparator(c)) return Beep();
    // With a selection, or text out of shape, the key inserts as usual; this is how a whole date
    // typed over the selection is taken.
    if (!hasSelectedText() && InShape()) return Overwrite(c);
    QLineEdit::keyPressEvent(event);
} catch (...) {
    ui::TellUnhandled();
}

void DateBox::focusOutEvent(QFocusEvent* event) try {
    QLineEdit::focusOutEvent(event);
    // A popup (the calendar, the context menu) or another window keeps what is being typed; a click
    // elsewhere takes it once the click has been handled, so a button that saves takes it first itself.
    const Qt::FocusReason reason = event->reason();
    if (telling_ || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    if (reason == Qt::MouseFocusReason) {
        // A zero-delay timer runs after the click, and the hasFocus check skips the commit when
        // the click brought the focus back to the box.
        QTimer::singleShot(0, this, ui::Guard([this] {
                               if (!hasFocus()) Commit();
                           }));
        return;
    }
    Commit();
} catch (...) {
    ui::TellUnhandled();
}

}  // namespace ui
