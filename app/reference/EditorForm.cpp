#include "reference/EditorForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <exception>
#include <optional>

#include "ado/Error.h"
#include "core/KeyReferences.h"
#include "core/clsTableRecord.h"
#include "reference/StoredRecord.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/DateBox.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

EditorForm::EditorForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

EditorForm::~EditorForm() = default;

void EditorForm::WireControls() {
    cmdSaveNew = findChild<QPushButton*>(QStringLiteral("cmdSaveNew"));
    cmdSaveClose = findChild<QPushButton*>(QStringLiteral("cmdSaveClose"));
    cmdClose = findChild<QPushButton*>(QStringLiteral("cmdClose"));
    if (cmdSaveNew) ui::Connect(cmdSaveNew, &QPushButton::clicked, this, [this] { cmdSaveNew_Click(); });
    if (cmdSaveClose)
        ui::Connect(cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    if (cmdClose) ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        if (TracksChanges(w)) Track(w);
    }
}

void EditorForm::Track(QWidget* control) {
    auto mark = [this] { MarkDirty(); };
    if (auto* day = qobject_cast<ui::DateBox*>(control)) {
        // A date box changes when it takes a date, not with every key typed into it.
        ui::Connect(day, &ui::DateBox::dateChanged, this, mark);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        // The line edit inside a spin box or combo box is tracked through its owner.
        if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ||
            qobject_cast<QComboBox*>(box->parentWidget()))
            return;
        ui::Connect(box, &QLineEdit::textChanged, this, mark);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(control)) {
        ui::Connect(date, &QDateTimeEdit::dateTimeChanged, this, mark);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        ui::Connect(spin, &QSpinBox::valueChanged, this, mark);
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) {
        ui::Connect(dspin, &QDoubleSpinBox::valueChanged, this, mark);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        ui::Connect(combo, &QComboBox::currentIndexChanged, this, mark);
        ui::Connect(combo, &QComboBox::editTextChanged, this, mark);
    } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        ui::Connect(static_cast<QAbstractButton*>(control), &QAbstractButton::toggled, this, mark);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        ui::Connect(plain, &QPlainTextEdit::textChanged, this, mark);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        ui::Connect(rich, &QTextEdit::textChanged, this, mark);
    }
}

void EditorForm::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void EditorForm::Form_Load() {
    IsLoading = true;
    ui::SetBackColor(this, ui::kLightGrey);
    for (QWidget* frame : Frames()) ui::SetBackColor(frame, ui::kLightGrey);
    if (cmdSaveNew) cmdSaveNew->setEnabled(!mIN_ISEDIT);
    if (mIN_ISEDIT) {
        // A stored text longer than its box takes is shown whole, never cut by the box.
        for (const StoredText& t : StoredTexts())
            if (t.stored.size() > t.box->maxLength()) t.box->setMaxLength(static_cast<int>(t.stored.size()));
        FillFields();
        if (stored_.Armed())
            shown_.Open(stored_, ShownFields(), windowTitle().isEmpty() ? mIN_CAPTION : windowTitle(),
                        unreadWhy_, unread_);
    } else
        ClearFields();
    setWindowTitle(CaptionFirstPart() + CaptionSeparator() + ui::LoadResString(mIN_ISEDIT ? 103 : 102));
    IsDirty = false;
    IsLoading = false;
}

bool EditorForm::ReadStored() {
    if (!mIN_ISEDIT || !ReadsStored()) return true;
    const QString title = windowTitle().isEmpty() ? mIN_CAPTION : windowTitle();
    QString err;
    eDB_RESULT result = DB_SELERR;
    std::unique_ptr<ClsBase> record;
    try {
        record = CreateRecord();
        record->HConnect(gConn.get());
        SetStoredKeyOf(*record);
        auto* rec = dynamic_cast<clsRecord*>(record.get());
        if (!rec) return true;  // a record kind that is read otherwise
        result = rec->ReadStored(err);
        unread_.clear();
        unreadWhy_.clear();
        if (result == DB_SELERR && !rec->RowError().isEmpty()) {
            // The record is there with values the editor cannot take: it opens without them (kept as
            // stored unless the user enters them), and the user is told which when it opens.
            unreadWhy_ = rec->RowError();
            unread_ = rec->RowUnread();
            result = DB_SELOK;
        }
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (result != DB_SELOK) {
        stored::TellUnread(result, err, title);
        return false;
    }
    TakeStoredOf(*record);
    if (!MayOpen()) return false;
    stored_ = dynamic_cast<clsRecord&>(*record).Stored();
    shown_.Close();
    TellTooLong();
    return true;
}

using stored::CaptionOf;

void EditorForm::TellTooLong() {
    QStringList lines;
    for (const StoredText& t : StoredTexts())
        if (t.stored.size() > t.width)
            lines << QStringLiteral("%1：%2个字符（最多%3个）")
                         .arg(CaptionOf(t.label), QString::number(t.stored.size()), QString::number(t.width));
    if (lines.isEmpty()) return;
    const QString title = windowTitle().isEmpty() ? mIN_CAPTION : windowTitle();
    ui::MsgBox(QStringLiteral("以下内容超过了能保存的长度：") + QStringLiteral("\r\n") +
                   lines.join(QStringLiteral("\r\n")) + gDoubleCrLf +
                   QStringLiteral("请先改为不超过规定长度的内容，否则该记录不能保存。"),
               ui::vbExclamation, title);
}

bool EditorForm::TooLongRefused() {
    for (const StoredText& t : StoredTexts()) {
        const QString text = KeyOfBox(t.box, t.stored);
        if (text.size() <= t.width) continue;
        ui::MsgBox(stored::TooLongText(CaptionOf(t.label), t.width), ui::vbInformation,
                   ui::LoadResString(12));
        t.box->setFocus();
        return true;
    }
    return false;
}

void EditorForm::Reload() {
    if (!ReadStored()) return;
    IsLoading = true;
    Refill();
    if (stored_.Armed()) shown_.Open(stored_, ShownFields(), windowTitle(), unreadWhy_, unread_);
    IsDirty = false;
    IsLoading = false;
    if (QWidget* f = FirstField()) f->setFocus();
}

void EditorForm::ClearFields() {
    shown_.Close();
    ClearEntries();
    IsDirty = false;
}

void EditorForm::MarkDirty() {
    if (IsLoading || IsDirty) return;
    IsDirty = true;
}

void EditorForm::UnexpectedError(const std::exception& e) {
    const auto* db = dynamic_cast<const ado::Error*>(&e);
    ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + (db ? db->Text() : QString::fromLocal8Bit(e.what())),
               ui::vbExclamation, windowTitle());
}

bool EditorForm::TakeTyped() {
    return ui::DateBox::CommitAll(this);
}

bool EditorForm::SaveRecord() {
    if (!TakeTyped()) return false;
    if (!IsDirty) return true;
    if (!ListsRead(this)) return false;

    for (const Required& r : RequiredFields()) {
        if (!vb::TrimKeyBlanks(r.value).isEmpty()) continue;
        ui::MsgBox((r.label ? r.label->text() : QString()) + ui::LoadResString(55), ui::vbInformation,
                   ui::LoadResString(12));
        if (r.field) r.field->setFocus();
        return false;
    }
    if (!TextsArePlain() || TooLongRefused() || shown_.TooLongRefused() || !ExtraChecks()) return false;

    QString err;
    eDB_RESULT result = DB_FAIL;
    Refusal refused;
    try {
        std::unique_ptr<ClsBase> record = CreateRecord();
        record->HConnect(gConn.get());
        if (!AssignRecord(*record)) return false;
        auto* rec = dynamic_cast<clsRecord*>(record.get());
        if (rec && mIN_ISEDIT) rec->Expect(stored_);
        if (rec && mIN_ISEDIT && shown_.Armed()) rec->KeepAsStored(shown_.Kept());
        // A text longer than its column is named with its box before anything is written (the record
        // would refuse it too).
        if (rec && stored::Shown::TooLongRefused(*rec, ShownFields())) return false;
        result = WriteDecided(*record, refused, err);
        // The row as written is what a further save of the same record expects (only for the record this
        // editor read: a roster overwritten from an editor opened to add stays unexpected, as before).
        if (rec && mIN_ISEDIT && result == DB_UPDOK && stored_.Armed()) {
            stored_ = rec->Stored();
            shown_.Rebase(stored_);
        }
    } catch (const std::exception& e) {
        UnexpectedError(e);
        return false;
    }
    // Told only now: the piece of work is over, so no other workstation waits while the user reads.
    if (!Allowed(refused)) return false;

    bool reload = false;
    if (stored::TellRefused(result, ui::LoadResString(4), reload)) {
        if (reload) Reload();
        return false;
    }
    switch (result) {
        case DB_ADDOK:
        case DB_UPDOK:
            if (mIN_ISSENDMSG) emit EForEdit(mIN_ISEDIT, SavedValues());
            return true;
        case DB_SQLERR:
            ui::MsgBox(ui::LoadResString(303), ui::vbInformation, ui::LoadResString(4));
            if (QWidget* f = FirstField()) f->setFocus();
            return false;
        case DB_ADDEXIST:
            ui::MsgBox(ui::LoadResString(56), ui::vbInformation, ui::LoadResString(12));
            if (QWidget* f = FirstField()) f->setFocus();
            return false;
        default:
            ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + err, ui::vbExclamation, ui::LoadResString(4));
            return false;
    }
}

eDB_RESULT EditorForm::WriteDecided(ClsBase& record, Refusal& refused, QString& err) {
    auto write = [&] { return mIN_ISEDIT ? record.Update(err, SaveMode()) : record.Add(err, SaveMode()); };
    // Without a connection the write itself reports the failure.
    if (!gConn || !gConn->IsOpen()) return write();
    std::optional<KeyReferences::Work> work;
    try {
        work.emplace(*gConn);
        refused = DecidingChecks(*gConn);
    } catch (const ado::Error& e) {
        err = e.Text();
        return DB_FAIL;
    }
    if (refused.Refused()) return DB_FAIL;
    const eDB_RESULT r = write();
    if (r != DB_ADDOK && r != DB_UPDOK) return r;
    try {
        work->Commit();
    } catch (const ado::Error& e) {
        err = e.Text();
        return mIN_ISEDIT ? DB_UPDERR : DB_ADDERR;
    }
    return r;
}

bool EditorForm::Allowed(const Refusal& refusal) {
    if (!refusal.Refused()) return true;
    ui::MsgBox(refusal.text, refusal.icon, ui::LoadResString(12));
    if (refusal.box) refusal.box->setFocus();
    return false;
}

// A name already taken is refused before anything is written: the database would refuse the row with a
// bare constraint text.
bool EditorForm::NameIsFree(clsTableRecord& record, const QString& noun, QWidget* box, const QString& name,
                            const QString& stored) {
    static_cast<ClsBase&>(record).HConnect(gConn.get());
    bool found = false;
    QString err;
    const eDB_RESULT lookUp = record.NameTaken(name, stored, found, err);
    return ValueIsFree(lookUp, found, err, NameTakenText(noun, name), box);
}

QString EditorForm::NameTakenText(const QString& noun, const QString& name) {
    return QStringLiteral("%1“%2”已经存在，请重新输入！").arg(noun, name);
}

QString EditorForm::KeyOfBox(const QLineEdit* box, const QString& stored) const {
    if (mIN_ISEDIT && box->text() == stored) return stored;
    return vb::TrimKeyBlanks(box->text());
}

bool EditorForm::KeyIsPlain(QLineEdit* box, const QLabel* label, const QString& stored) {
    if (mIN_ISEDIT && box->text() == stored) return true;
    if (!vb::HasKeyControl(box->text())) return true;
    ui::MsgBox(CaptionOf(label) + QStringLiteral("不能含有制表符、换行符等控制字符，请重新输入！"),
               ui::vbInformation, ui::LoadResString(12));
    box->setFocus();
    return false;
}

bool EditorForm::TextsArePlain() {
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        if (!ui::FollowsBoxRule(box) || !box->isModified() || !vb::HasKeyControl(box->text())) continue;
        // Named as KeyIsPlain names a box by its label: without the colon and the blanks set in it.
        const QString caption = ui::BoxCaption(box).remove(QLatin1Char(' '));
        ui::MsgBox(caption + QStringLiteral("不能含有制表符、换行符等控制字符，请重新输入！"),
                   ui::vbInformation, ui::LoadResString(12));
        box->setFocus();
        return false;
    }
    return true;
}

bool EditorForm::ValueIsFree(eDB_RESULT lookUp, bool found, const QString& err, const QString& taken,
                             QWidget* box) {
    if (lookUp != DB_OK) {
        ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + err, ui::vbExclamation, ui::LoadResString(4));
        return false;
    }
    if (!found) return true;
    ui::MsgBox(taken, ui::vbInformation, ui::LoadResString(12));
    box->setFocus();
    return false;
}

void EditorForm::cmdSaveNew_Click() {
    if (!SaveRecord()) return;
    ClearFields();
    if (QWidget* f = FocusAfterSaveNew()) f->setFocus();
    // F3 leaves the focus in a box that may have it already (no focus-in selects it then): the box's text
    // is selected, so the next entry replaces it as after a click on the button and back into the box.
    ui::SelectFocusedBox(this);
}

void EditorForm::cmdSaveClose_Click() {
    if (SaveRecord()) Unload();
}

void EditorForm::cmdClose_Click() {
    if (!ui::DateBox::CommitAll(this)) return;
    if (IsDirty) {
        const int answer = ui::MsgBox(ui::LoadResString(3), ui::vbYesNo | ui::vbQuestion, windowTitle());
        if (answer == ui::vbYes && !SaveRecord()) return;
    }
    Unload();
}

void EditorForm::Unload() {
    QDialog::done(QDialog::Rejected);
}

// Esc and the window's close box close the way the close button does.
void EditorForm::reject() try { cmdClose_Click(); } catch (...) {
    ui::TellUnhandled();
}

bool EditorForm::eventFilter(QObject* watched, QEvent* event) try {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(key);
        switch (code) {
            // Each key clicks its button, and does nothing while the button is greyed (save-and-add while
            // modifying).
            case 27:
                ui::ClickByKey(cmdClose);
                return true;
            case 113:
                ui::ClickByKey(cmdSaveClose);
                return true;
            case 114:
                ui::ClickByKey(cmdSaveNew);
                return true;
            case 13: {
                auto* control = static_cast<QWidget*>(watched);
                if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                    qobject_cast<QTextEdit*>(control) || control == this)
                    break;
                EnterToTab(code);
                return true;
            }
            default:
                break;
        }
    } else if (event->type() == QEvent::FocusIn) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // A date box selects itself when tabbed into; a click leaves the caret where it was put.
        if (box && !qobject_cast<ui::DateBox*>(box) &&
            !qobject_cast<QAbstractSpinBox*>(box->parentWidget()) &&
            !qobject_cast<QComboBox*>(box->parentWidget())) {
            // After the focus change has settled, or a mouse click would undo the selection.
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
