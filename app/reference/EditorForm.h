#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "core/ClsBase.h"
#include "core/clsRecord.h"
#include "reference/StoredRecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class clsTableRecord;

// The editor half of every maintenance pair: opened modally by its list with mIN_ISEDIT, mIN_CAPTION,
// mIN_ISSENDMSG and the row's values; tracks changes of its entry controls; Esc closes (asking first when
// something changed), F2 saves and closes, F3 saves and starts the next record while adding; every
// successful save raises EForEdit with the saved values in the list's column order. The pair's .ui
// holds its fields and the buttons cmdSaveNew, cmdSaveClose and cmdClose; the pair states its fields,
// checks and record (through RecordEditor below).
class EditorForm : public QDialog {
    Q_OBJECT
public:
    bool mIN_ISEDIT = false;
    QString mIN_CAPTION;
    bool mIN_ISSENDMSG = false;

    ~EditorForm() override;

    bool Dirty() const { return IsDirty; }

    // For a modify, before the show: reads the stored record that the handed-over key names and shows
    // that, not the list's copy; a save then writes only while the record stands as read. False when it
    // is gone or cannot be read (the user was told): the editor is not to be shown.
    bool ReadStored();

    void cmdSaveNew_Click();
    void cmdSaveClose_Click();
    void cmdClose_Click();

signals:
    // After each successful save: IsEdit, then the saved values in the list's column order.
    void EForEdit(bool IsEdit, const QVariantList& values);

protected:
    explicit EditorForm(QWidget* parent);

    // Called by the pair once its controls exist (after setupUi): finds the three buttons, tracks every
    // entry control, Enter moves on, text boxes select their text on focus, keys reach the form first.
    void WireControls();

    // ---- What each pair states ----
    // Fields from the public values (modify).
    virtual void FillFields() = 0;
    // Empties the entry fields for a new record (IsDirty is cleared afterwards).
    virtual void ClearEntries() = 0;
    // The required values with the label whose caption opens the message and the control that gets the focus.
    struct Required {
        QLabel* label;
        QWidget* field;
        QString value;
    };
    virtual std::vector<Required> RequiredFields() = 0;
    // The table's object, and its properties from the fields (the id from GetMaxID when adding); false ends
    // the save without a message. May throw: an unexpected error ends the save (see UnexpectedError).
    virtual std::unique_ptr<ClsBase> CreateRecord() = 0;
    virtual bool AssignRecord(ClsBase& record) = 0;
    // The values EForEdit carries after IsEdit.
    virtual QVariantList SavedValues() = 0;
    // The first entry field (focus after save-and-new and after a refused save).
    virtual QWidget* FirstField() = 0;

    // A pair that reads its stored record: the key from the public values into the record, and the
    // record's stored values into the public values that FillFields shows.
    virtual bool ReadsStored() const { return false; }
    virtual void SetStoredKeyOf(ClsBase&) {}
    virtual void TakeStoredOf(ClsBase&) {}
    // The columns of the stored record the record could not read (their controls open empty).
    QStringList unread_;
    // A text box of a modify with its stored value and the width its column keeps. A stored value longer
    // than that is shown whole (the box takes it), told when the editor opens, and a save is refused until
    // it fits: the record would cut it. An unchanged box gives the stored value back exactly (KeyOfBox).
    struct StoredText {
        QLabel* label;
        QLineEdit* box;
        QString stored;
        int width;
    };
    virtual std::vector<StoredText> StoredTexts() { return {}; }
    // The columns the controls show (stored::Shown): a modify opens a record with values its controls
    // cannot show or its record cannot read, tells them, and its save writes every column whose controls
    // the user left as they were opened back exactly as read.
    virtual std::vector<stored::Shown::Field> ShownFields() = 0;
    // Whether the save of a modify writes column back as read: the user left its controls as opened (a
    // check may let such a value pass that it would refuse when typed).
    bool KeepsStored(const char* column) const { return shown_.Keeps(QString::fromLatin1(column)); }
    // After the stored record is read (TakeStored): false, once the user is told why, when the editor
    // cannot show what the record is (its key or its kind), so it opens nothing a save could write over.
    virtual bool MayOpen() { return true; }
    // Whether the stored record of a modify has been read (ReadStored); a pair whose own loading needs it
    // reads it on its first show when its opener did not.
    bool StoredRead() const { return stored_.Armed(); }
    // Shows the record read again after a refused save; FillFields unless the pair loads otherwise.
    virtual void Refill() { FillFields(); }

    // ---- Where a pair may depart from the pattern ----
    virtual QString CaptionFirstPart() const { return mIN_CAPTION; }
    virtual QString CaptionSeparator() const { return QStringLiteral("--"); }
    // The control that takes the focus after save-and-new; none leaves the focus where it was.
    virtual QWidget* FocusAfterSaveNew() { return FirstField(); }
    // Frames that take the light grey background with the form.
    virtual QList<QWidget*> Frames() const { return {}; }
    // Checks after the required fields; false ends the save (the pair has told the user).
    virtual bool ExtraChecks() { return true; }
    // Why the record may not be written as it stands (a name another record holds, a record it names no
    // longer stored); the words, and the box that takes the focus. None when it may.
    struct Refusal {
        QString text;
        QWidget* box = nullptr;
        int icon = 64;  // vbInformation
        bool Refused() const { return !text.isEmpty(); }
    };
    // The checks that decide whether the save may write. They run on conn inside the save's own piece of
    // work, just before the write, so no other workstation can change what they found before the write
    // commits; ExtraChecks may ask the same earlier, to tell the user before anything else. Throws
    // ado::Error when a look-up fails.
    virtual Refusal DecidingChecks(ado::Connection&) { return {}; }
    // Tells the refusal (when there is one) and puts the focus on its box; true when there is none.
    bool Allowed(const Refusal& refusal);
    // Mode passed to Add and Update.
    virtual int32_t SaveMode() const { return 0; }
    // Controls whose changes do not count (a read-only box filled by a lookup).
    virtual bool TracksChanges(QWidget*) const { return true; }
    // What the boxes hold but take only when they are left (a date box's date): taken before a save decides
    // whether anything changed, as leaving them would, since F2 and F3 save from inside a box. False when a
    // box refuses what it holds (the user has been told).
    virtual bool TakeTyped();
    // An error thrown during the save (the database in use past its wait, a full disk); the save ends with
    // ok False. By default "保存未成功！" and the reason.
    virtual void UnexpectedError(const std::exception& e);

    void Form_Load();
    void ClearFields();
    void MarkDirty();
    // Checks, writes and reports one record; true on success or when nothing changed.
    bool SaveRecord();
    // For the tables keyed by their name: false, after telling the user and putting the focus on box, when
    // another row (not the one stored as `stored`; empty when adding) is already named as box says.
    bool NameIsFree(clsTableRecord& record, const QString& noun, QWidget* box, const QString& name,
                    const QString& stored);
    // "<noun>“<name>”已经存在，请重新输入！"
    static QString NameTakenText(const QString& noun, const QString& name);
    // The key a key box gives: the stored key itself, blanks at its ends and all, while a modify's box
    // still shows it unchanged (so the record it names is found and kept); otherwise the text trimmed of
    // every blank a run would find at an end (vb::TrimKeyBlanks: a full-width one from an input method too).
    // Every text box of an editor gives its text so.
    QString KeyOfBox(const QLineEdit* box, const QString& stored) const;
    // False, after telling the user and putting the focus on box, when a key typed into box holds a tab,
    // a line break or another control character within it (vb::HasKeyControl): a list shows it as a blank
    // and nobody could type it again. A tab or line end at an end (a cell copied from a sheet brings one) is
    // a blank KeyOfBox trims. The stored key shown unchanged passes.
    bool KeyIsPlain(QLineEdit* box, const QLabel* label, const QString& stored);
    // The same for every text box of the editor the user changed (isModified): false, after telling the
    // user and putting the focus on the first, when one holds a control character within. A paste holding
    // one never gets in (ui::BoxRuleTakes); what an input method commits does. A stored text shown and left
    // alone passes, to be kept as stored.
    bool TextsArePlain();
    // The answer of a look-up for a value another row holds already: true when it found none. Otherwise the
    // user is told, with the database's error text when the look-up failed, or with `taken` and the focus
    // on box when another row holds the value.
    bool ValueIsFree(eDB_RESULT lookUp, bool found, const QString& err, const QString& taken, QWidget* box);

    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool IsDirty = false;
    bool IsLoading = false;
    QPushButton* cmdSaveNew = nullptr;
    QPushButton* cmdSaveClose = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    // The StoredTexts longer than their columns: told (on opening), or the first refused (on saving).
    void TellTooLong();
    bool TooLongRefused();
    void Unload();
    // The write of a save: the deciding checks and the write as one piece of work. DB_FAIL with `refused`
    // set when a check refused, or with `err` when a check could not be made; nothing is written then.
    eDB_RESULT WriteDecided(ClsBase& record, Refusal& refused, QString& err);
    void Track(QWidget* control);
    // After a refused save: reads the record again and shows it; false when it is gone.
    void Reload();

    bool loaded_ = false;
    clsRecord::StoredRow stored_;  // the row read for a modify
    QString unreadWhy_;            // why columns of it could not be read (told when it is shown)
    stored::Shown shown_;
};

// The typed form of the record hooks: Rec is the table's class.
template <class Rec>
class RecordEditor : public EditorForm {
protected:
    using EditorForm::EditorForm;
    virtual bool Assign(Rec& record) = 0;
    // The typed forms of SetStoredKeyOf and TakeStoredOf; a pair that overrides them reads its stored record.
    virtual void StoredKey(Rec&) {}
    virtual void TakeStored(Rec&) {}

private:
    std::unique_ptr<ClsBase> CreateRecord() override { return std::make_unique<Rec>(); }
    bool AssignRecord(ClsBase& record) override { return Assign(static_cast<Rec&>(record)); }
    void SetStoredKeyOf(ClsBase& record) override { StoredKey(static_cast<Rec&>(record)); }
    void TakeStoredOf(ClsBase& record) override { TakeStored(static_cast<Rec&>(record)); }
};
