#include "registers/RegisterEditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "ado/JetSql.h"
#include "core/KeyReferences.h"
#include "core/clsEmp.h"
#include "reference/StoredRecord.h"
#include "registers/RegisterMessages.h"
#include "shell/EmployeeBox.h"
#include "shell/frmEmpL.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/DateBox.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

namespace {
constexpr int kEnter = 13, kEsc = 27, kF2 = 113, kF3 = 114;
const char* const kTag = "Tag";
// Width of the registers' F_EmpID column.
constexpr int kEmpIdWidth = 10;
}  // namespace

RegisterEditor::RegisterEditor(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

RegisterEditor::~RegisterEditor() = default;

void RegisterEditor::WireEmployee(QLineEdit* empId, QLineEdit* empName, QAbstractButton* picker) {
    empId_ = empId;
    empName_ = empName;
    // A box takes no more than its column holds: what is typed is what is stored and shown.
    empId->setMaxLength(kEmpIdWidth);
    empName->setReadOnly(true);
    empName->setFocusPolicy(Qt::NoFocus);
    WireSelectOnFocus(empId);
    ui::Connect(empId, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    // The save reads the employee again and tells a failed read as the save's.
    EmployeeBox::Texts texts;
    texts.notStored = QStringLiteral("员工库中没有该员工！");
    texts.title = ResText(12, QStringLiteral("系统提示"));
    texts.actionTellsUnread = true;
    EmployeeBox::Attach(empId, empName, nullptr, texts);
    picker_ = picker;
    ui::Connect(picker, &QAbstractButton::clicked, this, [this] { PickEmployee(); });
}

void RegisterEditor::WireTimeBox(QLineEdit* box, QScrollBar* spinner, int max) {
    timeBoxes_.push_back({box, spinner, max});
    WireDigitBox(box);
    spinner->setRange(0, max);
    spinner->setSingleStep(1);
    spinner->setPageStep(1);
    ui::MakeUpDown(spinner);
    {
        const QSignalBlocker block(spinner);
        spinner->setValue(static_cast<int>(std::clamp(BoxTextNumber(box->text()), 0.0, double(max))));
    }
    ui::Connect(spinner, &QScrollBar::valueChanged, this, [box](int v) { box->setText(QString::number(v)); });
    ui::Connect(box, &QLineEdit::textChanged, this, [this, box, spinner, max](const QString& text) {
        const QSignalBlocker block(spinner);
        spinner->setValue(static_cast<int>(std::clamp(BoxTextNumber(text), 0.0, double(max))));
        Q_UNUSED(box);
        MarkDirty();
    });
}

void RegisterEditor::WireDigitBox(QLineEdit* box, const QString& Refusal) {
    digitBoxes_.emplace_back(box, Refusal);
    WireSelectOnFocus(box);
}

void RegisterEditor::WireSelectOnFocus(QLineEdit* box) {
    selectBoxes_.push_back(box);
}

void RegisterEditor::WireRatify(QComboBox* ratify) {
    // Typing is a change; choosing an entry from the list is not. The box holds what is chosen or typed
    // whole (a limit would cut a longer approver's name chosen from the list onto another's): the save
    // refuses one longer than the column, naming the box.
    if (ratify->lineEdit())
        ui::Connect(ratify->lineEdit(), &QLineEdit::textEdited, this, [this] { MarkDirty(); });
}

void RegisterEditor::WireDate(ui::DateBox* date) {
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ui::Connect(date, &ui::DateBox::dateChanged, this, [this] { MarkDirty(); });
}

void RegisterEditor::WireButtons(QPushButton* saveNew, QPushButton* saveClose, QPushButton* close) {
    saveNew_ = saveNew;
    saveClose_ = saveClose;
    close_ = close;
    for (QPushButton* b : {saveNew, saveClose, close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    ui::Connect(saveNew, &QPushButton::clicked, this, [this] { cmdSaveNewClick(); });
    ui::Connect(saveClose, &QPushButton::clicked, this, [this] { cmdSaveCloseClick(); });
    ui::Connect(close, &QPushButton::clicked, this, [this] { cmdCloseClick(); });
}

void RegisterEditor::WatchKeys() {
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    installEventFilter(this);
}

void RegisterEditor::MarkDirty() {
    if (!IsLoading) IsDirty = true;
}

void RegisterEditor::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        FormLoad();
        OpenShown();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void RegisterEditor::OpenShown() {
    if (!IsEdit || !stored_.Armed()) {
        shown_.Close();
        return;
    }
    const bool loading = IsLoading;
    IsLoading = true;
    shown_.Open(stored_, ShownFields(), windowTitle());
    IsLoading = loading;
}

bool RegisterEditor::KeepUntouched(clsRecord& record) {
    if (IsEdit) {
        if (shown_.TooLongRefused()) return false;
        record.Expect(stored_);
        if (shown_.Armed()) record.KeepAsStored(shown_.Kept());
    }
    return !stored::Shown::TooLongRefused(record, ShownFields());
}

void RegisterEditor::ShowEmployee(const QString& id, const QString& name) {
    empId_->setText(id);
    empName_->setText(name);
    empName_->setProperty(kTag, id);
}

void RegisterEditor::ClearForNew() {
    shown_.Close();
    empId_->clear();
    empName_->clear();
    empName_->setProperty(kTag, QString());
    IsDirty = false;
}

void RegisterEditor::PickEmployee() {
    frmEmpL::PickInto(empId_, empName_);
}

void RegisterEditor::LookupEmployee() {
    EmployeeBox::Of(empId_)->Leave();
}

void RegisterEditor::LoadTime(const QString& text, QLineEdit* hour, QLineEdit* minute) {
    hour->setText(vb::CStrDouble(vb::Val(vb::Left(text, 2))));
    minute->setText(vb::CStrDouble(vb::Val(vb::Mid(text, 4))));
}

QString RegisterEditor::DateText(const ui::DateBox* date) {
    if (!date->hasDate()) return QString();
    return date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void RegisterEditor::SetDate(ui::DateBox* date, const QString& text) {
    const QDate d = vb::ParseDate(vb::Trim(text));
    if (d.isValid()) date->setDate(d);
}

QString RegisterEditor::Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<RegisterEditor::Span> RegisterEditor::ReadSpan(QLineEdit* h0, QLineEdit* m0, QLineEdit* h1,
                                                             QLineEdit* m1) {
    std::optional<QString> from = ReadTimeBoxes(h0, m0);
    if (!from) return std::nullopt;
    std::optional<QString> to = ReadTimeBoxes(h1, m1);
    if (!to) return std::nullopt;
    return Span{*from, *to};
}

std::optional<QString> RegisterEditor::ReadRatify(QComboBox* ratify) {
    const QString text = vb::TrimKeyBlanks(ratify->currentText());
    if (text.isEmpty()) {
        Refuse(ResText(454, QStringLiteral("批准人不能为空,请输入！")), ratify);
        return std::nullopt;
    }
    if (vb::HasKeyControl(text) && !(IsEdit && shown_.Keeps(QStringLiteral("F_Ratify")))) {
        Refuse(QStringLiteral("批准人不能含有制表符、换行符等控制字符，请重新输入！"), ratify);
        return std::nullopt;
    }
    return text;
}

bool RegisterEditor::Refuse(const QString& message, QWidget* focus) {
    ui::MsgBox(message, ui::vbInformation, ResText(12, QStringLiteral("系统提示")));
    // A box refused comes back selected, as the number reader leaves one: what is typed next replaces it.
    if (auto* box = qobject_cast<QLineEdit*>(focus))
        ui::FocusSelected(box);
    else if (focus)
        focus->setFocus();
    return false;
}

std::optional<eDB_RESULT> RegisterEditor::WriteForEmployee(const QString& id, bool check,
                                                           const std::function<eDB_RESULT()>& write) {
    // Without a connection the write itself reports the failure.
    if (!check || !gConn || !gConn->IsOpen()) return write();
    KeyReferences::Work work(*gConn);
    if (KeyReferences::Count(*gConn, QStringLiteral("T_Emp"), QStringLiteral("F_EmpID=") + ado::Quote(id)) ==
        0)
        return std::nullopt;
    const eDB_RESULT r = write();
    if (r == DB_ADDOK || r == DB_UPDOK) work.Commit();
    return r;
}

bool RegisterEditor::RefuseUnknownEmployee() {
    return Refuse(QStringLiteral("员工库中没有该员工！"), empId_);
}

bool RegisterEditor::ReadInto(clsRecord& record, const std::function<std::vector<StoredDate>()>& dates) {
    QString err;
    const eDB_RESULT r = record.ReadStored(err);
    unread_.clear();
    QString why;
    if (r == DB_SELERR && !record.RowError().isEmpty()) {
        // The record is there with values the form cannot take: it opens without them, so they can be
        // entered again, and says which.
        why = record.RowError();
        unread_ = record.RowUnread();
    } else if (r != DB_SELOK) {
        stored::TellUnread(r, err, OwnerCaption);
        return false;
    }
    // Another program may have stored a text that is no date: the box shows none (not some other day), so
    // the save asks for it.
    QStringList notDates;
    if (dates) {
        for (const StoredDate& d : dates()) {
            const QString column = QString::fromLatin1(d.column);
            if (!unread_.contains(column) &&
                !QDate::fromString(vb::Trim(d.text), QStringLiteral("yyyy-MM-dd")).isValid())
                notDates << column;
        }
    }
    if (!notDates.isEmpty()) {
        unread_ << notDates;
        why += (why.isEmpty() ? QString() : QStringLiteral("；")) +
               QStringLiteral("不是日期（%1）").arg(notDates.join(QStringLiteral("、")));
    }
    if (!why.isEmpty()) stored::TellUnreadFields(why, OwnerCaption);
    stored_ = record.Stored();
    return true;
}

void RegisterEditor::ShowDate(ui::DateBox* date, const QString& text, const char* column) {
    if (unread_.contains(QString::fromLatin1(column)) || !vb::ParseDate(vb::Trim(text)).isValid())
        date->setNoDate();
    else
        SetDate(date, text);
}

void RegisterEditor::TakeSaved(const clsRecord& record, const QString& savedEmpId, QString& empId,
                               QString& empName) {
    stored_ = record.Stored();
    shown_.Rebase(stored_);
    empId = savedEmpId;
    // The stored employee's name: the name box follows the number box only when that loses the focus, and
    // F2 may come first.
    try {
        empName = EmployeeName(savedEmpId);
    } catch (const std::exception&) {
        empName.clear();  // unknown rather than whoever the box still names
    }
}

QString RegisterEditor::EmployeeName(const QString& id) {
    clsEmp emp;
    static_cast<ClsBase&>(emp).HConnect(gConn.get());
    emp.FKey(id);
    QString err;
    return emp.ReadStored(err) == DB_SELOK ? emp.FName() : QString();
}

void RegisterEditor::ShowStoreFailure(eDB_RESULT result, const QString& err, bool focusEmployee) {
    const QString title = ResText(4, QStringLiteral("保存提示"));
    bool reload = false;
    if (stored::TellRefused(result, title, reload)) {
        if (reload && ReadStored()) {
            FormLoad();
            OpenShown();
        }
        return;
    }
    if (result == DB_SQLERR) {
        ui::MsgBox(ResText(303, QStringLiteral("数据有误！")), ui::vbInformation, title);
        if (focusEmployee && empId_) empId_->setFocus();
        return;
    }
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation, title);
}

void RegisterEditor::ShowSaveError(const QString& description) {
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + description, ui::vbExclamation,
               windowTitle());
}

void RegisterEditor::ShowSaveError(const std::exception& e) {
    ShowSaveError(regmsg::ErrorText(e));
}

void RegisterEditor::SetEditorCaption() {
    setWindowTitle(OwnerCaption + QStringLiteral("--") +
                   (IsEdit ? ResText(103, QStringLiteral("修改")) : ResText(102, QStringLiteral("添加"))));
}

// An entry left as it was stores nothing, so its lists are not read for it.
bool RegisterEditor::ListsTaken() {
    return !IsDirty || ListsRead(this);
}

void RegisterEditor::cmdSaveCloseClick() {
    if (ui::DateBox::CommitAll(this) && EmployeeBox::TakeAll(this) && ListsTaken() && SaveRecord())
        QDialog::done(QDialog::Accepted);
}

void RegisterEditor::cmdSaveNewClick() {
    if (!ui::DateBox::CommitAll(this) || !EmployeeBox::TakeAll(this) || !ListsTaken() || !SaveRecord())
        return;
    ClearForNew();
    if (empId_ && empId_->isVisible()) empId_->setFocus();
}

void RegisterEditor::cmdCloseClick() {
    if (!ui::DateBox::CommitAll(this)) return;
    if (IsDirty) {
        if (ui::MsgBox(ResText(3, QStringLiteral("数据有改变，是否保存？")), ui::vbYesNo | ui::vbQuestion,
                       windowTitle()) == ui::vbYes &&
            !(EmployeeBox::TakeAll(this) && ListsTaken() && SaveRecord()))
            return;
    }
    QDialog::done(QDialog::Rejected);
}

void RegisterEditor::reject() try {
    // The close box discards the entry without asking.
    QDialog::done(QDialog::Rejected);
} catch (...) {
    ui::TellUnhandled();
}

bool RegisterEditor::eventFilter(QObject* watched, QEvent* event) try {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            int16_t code = ui::KeyCode(key);
            // Each key clicks its button, and does nothing while the button is greyed: save-and-add is
            // greyed while modifying, since it would write the next entry over the record opened.
            if (code == kEsc || code == kF2 || code == kF3) {
                ui::ClickByKey(code == kEsc ? close_ : code == kF2 ? saveClose_ : saveNew_);
                return true;
            }
            if (code == kEnter) {
                if (watched == empId_ && (key->modifiers() & Qt::ControlModifier)) {
                    ui::ClickByKey(picker_);
                    return true;
                }
                if (!qobject_cast<QAbstractButton*>(watched) ||
                    qobject_cast<QAbstractButton*>(watched)->isCheckable()) {
                    EnterToTab(code);
                    return true;
                }
                break;
            }
            if (const auto digit = std::find_if(digitBoxes_.begin(), digitBoxes_.end(),
                                                [watched](const auto& d) { return d.first == watched; });
                digit != digitBoxes_.end()) {
                const QString text = key->text();
                if (!digit->second.isEmpty() &&
                    !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty() &&
                    text.at(0).isPrint() && !ui::IsWholeNumberText(text, 0)) {
                    // Told as it is typed, in the box that has the focus: the digits typed next go on
                    // after those before it.
                    ui::MsgBox(digit->second, ui::vbInformation, ResText(12, QStringLiteral("系统提示")));
                    return true;
                }
                if (DropsNonDigitKey(key)) return true;
            }
            break;
        }
        case QEvent::FocusIn:
            if (auto* box = qobject_cast<QLineEdit*>(watched);
                box && std::find(selectBoxes_.begin(), selectBoxes_.end(), box) != selectBoxes_.end())
                QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
            break;
        case QEvent::FocusOut:
            if (watched == empId_) {
                // Another window or a popup taking the focus is no leaving of the box.
                const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) LookupEmployee();
            }
            // A time box keeps what was typed when it is left: the save reads it and refuses a number
            // beyond its range, whichever key or button saves.
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
