#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;

namespace ui {

// The program's date box. A whole date typed over the selection (2026-03-15, 20260315, 2026/03/15) is
// taken as typed; with the cursor in the date, digits overwrite the part they are typed into (a click
// before the year and "2027" gives that year); Up and Down step the part under the cursor; the arrow at its
// end opens a calendar. What is typed is taken on Enter, on leaving the box and when a form calls Commit:
// a text that is no date (or one outside the range) is told and the box keeps its date.
// The interface is QDateEdit's, so forms read and set it the same way.
class DateBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(bool calendarPopup READ calendarPopup WRITE setCalendarPopup)

public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    QDate date() const { return date_; }
    // An invalid date is ignored. One outside the range is shown as it is, and the box then holds no date
    // (hasDate() false) until one is set or typed: Commit tells that it is outside the range.
    void setDate(QDate date);
    // Shows no date (a stored value that is no date is never shown as some other day) until one is set or
    // typed; hasDate() tells.
    void setNoDate();
    bool hasDate() const { return !empty_; }

    QDate minimumDate() const { return min_; }
    QDate maximumDate() const { return max_; }
    void setMinimumDate(QDate min);
    void setMaximumDate(QDate max);
    void setDateRange(QDate min, QDate max);

    QString displayFormat() const { return format_; }
    void setDisplayFormat(const QString& format);

    bool calendarPopup() const { return popup_; }
    void setCalendarPopup(bool on);

    // Takes what was typed. False when it is no date the box can hold: the user has been told and the box
    // shows its date again.
    bool Commit();
    // Commit for every date box inside form; the first that refuses gets the focus.
    static bool CommitAll(QWidget* form);

    // A typed date in one of the accepted forms; invalid when the text is none of them.
    QDate Parse(const QString& text) const;

signals:
    void dateChanged(QDate date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Show();
    bool InShape() const;
    void Overwrite(QChar c);
    void StepPart(int step);
    void OpenCalendar();

    QDate date_{2000, 1, 1};
    QDate min_{1752, 9, 14};
    QDate max_{9999, 12, 31};
    QString format_ = QStringLiteral("yyyy-MM-dd");
    bool popup_ = false;
    bool telling_ = false;
    bool empty_ = false;
    QAction* calendarAction_ = nullptr;
    QPointer<QWidget> calendarFrame_;
};

}  // namespace ui
