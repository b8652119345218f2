#pragma once

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/clsRecord.h"
#include "core/mdlConst.h"
#include "reference/StoredRecord.h"

class QAbstractButton;
class QComboBox;
namespace ui {
class DateBox;
}
class QLineEdit;
class QPushButton;
class QScrollBar;

// What the entry forms of the leave, overtime and field-work registers share: the keys (Esc closes, F2
// saves and closes, F3 saves and adds another, Enter moves on, Ctrl+Enter in the employee box opens the
// picker), the change flag, the employee lookup and pick, the hour and minute boxes with their up-down
// buttons, and the three command buttons. Each form states its own fields and its SaveRecord.
class RegisterEditor : public QDialog {
    Q_OBJECT
public:
    ~RegisterEditor() override;

    // Set by the list before the modal show.
    bool IsEdit = false;
    QString OwnerCaption;
    bool IsRaiseEvent = false;

    // The command buttons' actions (also reached by F2, F3 and Esc, each while its button may be clicked).
    void cmdSaveCloseClick();
    // The lists a save takes values from are read (ListsRead) before a changed entry is saved.
    bool ListsTaken();
    void cmdSaveNewClick();
    void cmdCloseClick();
    // True when the record was stored, or when nothing had changed.
    virtual bool SaveRecord() = 0;

    bool Dirty() const { return IsDirty; }

    // For a modify, before the modal show: reads the stored record of RecordID and shows it rather than the
    // list's copy; a save then writes only while the record stands as read. False when it is gone or cannot
    // be read (the user was told): the editor is not to be shown.
    virtual bool ReadStored() { return true; }

protected:
    explicit RegisterEditor(QWidget* parent);

    // Wiring, called once after setupUi.
    void WireEmployee(QLineEdit* empId, QLineEdit* empName, QAbstractButton* picker);
    // An hour (max 23) or minute (max 59) box with its up-down button.
    void WireTimeBox(QLineEdit* box, QScrollBar* spinner, int max);
    // A box that takes digits only and selects its text on focus. With a Refusal, a character it cannot
    // hold is told with that text instead of a beep (an hours box, where "7.5" would otherwise become 75).
    void WireDigitBox(QLineEdit* box, const QString& Refusal = {});
    void WireSelectOnFocus(QLineEdit* box);
    void WireRatify(QComboBox* ratify);
    void WireDate(ui::DateBox* date);
    void WireButtons(QPushButton* saveNew, QPushButton* saveClose, QPushButton* close);
    // Lets the form see every key before its controls; call after every control exists.
    void WatchKeys();

    void MarkDirty();
    // Reads the form's own fields into its controls, once, before the first show.
    virtual void FormLoad() = 0;
    // The columns the form's controls show (stored::Shown): on a modify, a column whose controls the user
    // left as they were opened is written back exactly as read.
    virtual std::vector<stored::Shown::Field> ShownFields() = 0;
    // After FormLoad of a modify: what the controls show of the stored row is remembered, and what they
    // cannot show is told.
    void OpenShown();
    // Just before a write: a modify's record expects the row as read and keeps what the user did not
    // change. False when a text given to the record is longer than its column (told, naming its box).
    bool KeepUntouched(clsRecord& record);
    void showEvent(QShowEvent* e) override;

    // The stored employee in the employee boxes, as a lookup would leave them.
    void ShowEmployee(const QString& id, const QString& name);
    // Empties the employee boxes and clears the change flag.
    virtual void ClearForNew();
    void PickEmployee();
    void LookupEmployee();

    // The boxes from a time text: the number of its first two characters and of the rest from the fourth.
    static void LoadTime(const QString& text, QLineEdit* hour, QLineEdit* minute);
    // Dates are kept as "yyyy-mm-dd", so that the stored texts order as the dates do; empty while the box
    // shows no date.
    static QString DateText(const ui::DateBox* date);
    static void SetDate(ui::DateBox* date, const QString& text);
    static QString Today();

    // ReadTimeBoxes of the start's and the end's boxes, read in that order; nullopt after the first refused.
    struct Span {
        QString from, to;
    };
    static std::optional<Span> ReadSpan(QLineEdit* h0, QLineEdit* m0, QLineEdit* h1, QLineEdit* m1);
    // The approver's text by the blank rule. Refused (told naming it, the focus to it) when empty, or when
    // the user's change holds a control character within: a paste into a list's box is not checked as it
    // comes. An approver a modify shows as stored and the user left alone is the record's to keep.
    std::optional<QString> ReadRatify(QComboBox* ratify);
    // A refused entry: the message under "系统提示", the focus to the control (a text box selected);
    // returns false.
    bool Refuse(const QString& message, QWidget* focus);
    // A date column of a record and its stored text.
    struct StoredDate {
        const char* column;
        QString text;
    };
    // Reads `record` (its key set) into its properties and keeps the row read for the save; false after
    // telling the user. `dates` gives, once read, the record's date columns the form shows: a text that is
    // no date "yyyy-mm-dd" opens as no date (ShowDate), told with any column the record could not read.
    bool ReadInto(clsRecord& record, const std::function<std::vector<StoredDate>()>& dates = {});
    // The date box shows the stored text; no date when there is none or its column could not be taken.
    void ShowDate(ui::DateBox* date, const QString& text, const char* column);
    // After a modify's successful save: the row as written becomes the one the next save expects (F3 keeps
    // the editor on the same record), and the record's employee the stored one (number and name boxes).
    void TakeSaved(const clsRecord& record, const QString& savedEmpId, QString& empId, QString& empName);
    // Runs `write` (the record's Add or Update) in one piece of work with the check that the employee `id`
    // is stored: typed or picked before the save, it may be a number no employee has, or one another
    // workstation renumbered or deleted since. Nothing is written and nothing returned when it is not; with
    // `check` false (a modify keeping its stored employee) the write runs unchecked.
    static std::optional<eDB_RESULT> WriteForEmployee(const QString& id, bool check,
                                                      const std::function<eDB_RESULT()>& write);
    // The refusal of an employee WriteForEmployee did not find, focus to the employee box; returns false.
    bool RefuseUnknownEmployee();
    // The name of a stored employee; empty when there is none.
    static QString EmployeeName(const QString& id);
    // The message of a refused store result (DB_SQLERR, a record changed or deleted by another workstation
    // since it was read, offering to read it again, or another failure).
    void ShowStoreFailure(eDB_RESULT result, const QString& err, bool focusEmployee);
    // The message of a failure outside the store (no new id, a run-time error).
    void ShowSaveError(const QString& description);
    // The same for a run-time error: a database error's description, else what the exception says.
    void ShowSaveError(const std::exception& e);
    // Caption from the owner's and the mode.
    void SetEditorCaption();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

    bool IsDirty = false;
    bool IsLoading = false;
    clsRecord::StoredRow stored_;  // the row read for a modify
    QStringList unread_;           // its columns the form could not take: their boxes open empty
    stored::Shown shown_;
    QLineEdit* empId_ = nullptr;
    QLineEdit* empName_ = nullptr;
    QPushButton* saveNew_ = nullptr;
    QPushButton* saveClose_ = nullptr;
    QPushButton* close_ = nullptr;
    QAbstractButton* picker_ = nullptr;

private:
    struct TimeBox {
        QLineEdit* box;
        QScrollBar* spinner;
        int max;
    };
    std::vector<TimeBox> timeBoxes_;
    std::vector<std::pair<QLineEdit*, QString>> digitBoxes_;  // box, its refusal text (empty: a beep)
    std::vector<QLineEdit*> selectBoxes_;
    bool loaded_ = false;
};
