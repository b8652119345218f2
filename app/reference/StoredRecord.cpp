/*
 * Gives every editor and list the same words for a record that was read, refused or too long, and
 * keeps the Shown bookkeeping that decides what a save writes back as read. Open runs once the
 * controls are filled: it stores the read row, tells the user what the controls could not show,
 * and takes each field's state into opened_. Kept and Keeps compare the current states with that
 * snapshot, Rebase moves the snapshot after a save and Close disarms it. The two TooLongRefused
 * checks stop a save before its write.
 */
#include "reference/StoredRecord.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace stored {

// The words hold whoever changed the record: another workstation, or this one (its own renumbering of an
// employee, its own daily run) while the editor or list was open.
QString GoneText() {
    return QStringLiteral("该记录已被删除，请刷新。");
}

// Only DB_SELEMPTY is told as the record being gone, as information; every other result goes to
// ShowReadFailure with err.
void TellUnread(eDB_RESULT result, const QString& err, const QString& title) {
    // A read, not a save: nothing was written (another workstation's lock given up on included).
    if (result == DB_SELEMPTY)
        ui::MsgBox(GoneText(), ui::vbInformation, title);
    else
        ShowReadFailure(err, title);
}

void TellUnreadFields(const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + reason + gDoubleCrLf +
                   QStringLiteral("编辑窗口中该项没有显示存储的内容，请输入正确的值后再保存。"),
               ui::vbExclamation, title);
}

void TellUncalculable(const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + reason + gDoubleCrLf +
                   QStringLiteral("该记录由计算生成，可重新计算或删除该记录。"),
               ui::vbExclamation, title);
}

void TellUnreadKey(const QString& caption, const QString& key, const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf +
                   QStringLiteral("该记录的%1“%2”无法读取：%3").arg(caption, key, reason) + gDoubleCrLf +
                   QStringLiteral("该记录不能修改，可删除该记录。"),
               ui::vbExclamation, title);
}

QString RefiledOrGoneText() {
    return QStringLiteral("该记录已被转存或删除，请刷新。");
}

// reload is cleared first, so on return it is true only when the user answered Yes to the
// DB_UPDCHANGED question. The other three refusals are only told, and any other result returns
// false without a message, leaving it to the caller.
bool TellRefused(eDB_RESULT result, const QString& title, bool& reload) {
    reload = false;
    switch (result) {
        case DB_UPDNONE:
            ui::MsgBox(QStringLiteral("该记录已被删除，您的修改没有保存。请刷新。"), ui::vbExclamation,
                       title);
            return true;
        case DB_DELNONE:
            ui::MsgBox(GoneText(), ui::vbExclamation, title);
            return true;
        case DB_DELCHANGED:
            ui::MsgBox(QStringLiteral("该记录已被修改，没有删除。请刷新后再确认。"), ui::vbExclamation,
                       title);
            return true;
        case DB_UPDCHANGED:
            reload = ui::MsgBox(QStringLiteral("该记录在您打开之后已被修改，您的修改没有保存。") +
                                    gDoubleCrLf + QStringLiteral("是否重新读取该记录？"),
                                ui::vbYesNo | ui::vbExclamation, title) == ui::vbYes;
            return true;
        default:
            return false;
    }
}

// A null label gives an empty caption; ASCII colons, full-width colons (U+FF1A) and ASCII spaces
// are removed wherever they stand.
QString CaptionOf(const QLabel* label) {
    QString caption = label ? label->text() : QString();
    return caption.remove(QLatin1Char(':')).remove(QChar(0xFF1A)).remove(QLatin1Char(' '));
}

QString TooLongText(const QString& caption, int width) {
    return QStringLiteral("%1超过%2个字符，不能保存。请输入不超过%2个字符的%1！")
        .arg(caption, QString::number(width));
}

namespace {

// The line a text is edited in: the box itself, or an editable list's own line edit (a
// non-editable list has none); null for any other control.
QLineEdit* LineOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line;
    if (auto* list = qobject_cast<QComboBox*>(box)) return list->lineEdit();
    return nullptr;
}

// The text a control stands for when states are compared: a check or radio button gives "1" or
// "0", and a control of any other kind gives an empty string.
QString TextOf(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    // A drop-down list's entries show names trimmed; its blank entry stands for no value.
    if (const auto* list = qobject_cast<const QComboBox*>(box))
        return list->isEditable() ? list->currentText() : vb::Trim(list->currentText());
    if (const auto* label = qobject_cast<const QLabel*>(box)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(box))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

}  // namespace

Shown::Field Shown::Text(const char* column, const QLabel* label, QWidget* box, int width) {
    return Text(column, CaptionOf(label), box, width);
}

Shown::Field Shown::Text(const char* column, const QString& caption, QWidget* box, int width) {
    return Field{QString::fromLatin1(column), caption, {box}, {}, box, width};
}

Shown::Field Shown::Of(const QString& column, std::initializer_list<QWidget*> controls) {
    return Field{column, QString(), controls, {}, nullptr, 0};
}

// choice is set and box left null, so Open checks only whether the list found an entry for the
// stored number, never compares its text.
Shown::Field Shown::Choice(const char* column, const QLabel* label, QComboBox* list) {
    Field f{QString::fromLatin1(column), CaptionOf(label), {list}, {}, nullptr, 0};
    f.choice = list;
    return f;
}

Shown::Field Shown::State(const QString& column, std::function<QString()> state, const QString& caption) {
    return Field{column, caption, {}, std::move(state), nullptr, 0};
}

// Each control's text is followed by the 0x1F separator, so an hour box of 8 and a minute box of
// 30 give "8", 0x1F, "30", 0x1F and never match hours 83 and minutes 0. A field with a state
// function uses that alone.
QString Shown::StateOf(const Field& f) const {
    if (f.state) return f.state();
    QString state;
    for (const QWidget* w : f.controls) state += TextOf(w) + QChar(0x1F);
    return state;
}

QVariant Shown::StoredOf(const QString& column) const {
    // Names matched without case, as the database matches them.
    for (qsizetype i = 0; i < row_.columns.size(); ++i)
        if (row_.columns.at(i).compare(column, Qt::CaseInsensitive) == 0) return row_.values.value(i);
    return QVariant();
}

void Shown::Open(const clsRecord::StoredRow& row, std::vector<Field> fields, const QString& title,
                 const QString& unread, const QStringList& unreadColumns) {
    row_ = row;
    fields_ = std::move(fields);
    QStringList unshown, tooLong;
    for (const Field& f : fields_) {
        if (unreadColumns.contains(f.column, Qt::CaseInsensitive)) {
            // Shown as nothing rather than as the 0 the record put in its place.
            if (f.controls.size() == 1) {
                if (auto* line = qobject_cast<QLineEdit*>(f.controls.front())) line->clear();
                if (auto* list = qobject_cast<QComboBox*>(f.controls.front())) list->setCurrentIndex(-1);
            }
            continue;
        }
        const QVariant value = StoredOf(f.column);
        // Nothing selected while a value is stored means the list has no entry for it; a null
        // stored value with nothing selected is not told.
        if (f.choice) {
            if (f.choice->currentIndex() < 0 && !value.isNull())
                unshown << QStringLiteral("%1：“%2”").arg(f.caption, value.toString());
            continue;
        }
        if (!f.box) continue;
        const QString stored = value.isNull() ? QString() : value.toString();
        // A box shorter than the stored text shows it whole: it is told below, never cut by the box.
        QLineEdit* line = LineOf(f.box);
        // Only a box showing a cut-off start of the text is widened: with maxLength 10 and a
        // 12-character stored text showing its first 10, maxLength becomes 12 and the whole text
        // is set, so the comparison below finds it shown.
        if (line && line->text() != stored && stored.startsWith(line->text()) &&
            stored.size() > line->maxLength()) {
            line->setMaxLength(static_cast<int>(stored.size()));
            line->setText(stored);
        }
        if (TextOf(f.box) != stored)
            unshown << QStringLiteral("%1：“%2”").arg(f.caption, stored);
        else if (f.width > 0 && stored.size() > f.width)
            tooLong << QStringLiteral("%1：%2个字符（最多%3个）")
                           .arg(f.caption, QString::number(stored.size()), QString::number(f.width));
    }
    // The snapshot is taken after the clearing and widening above, so those count as the opened
    // state and the column stays kept until the user changes its control.
    opened_.clear();
    for (const Field& f : fields_) opened_ << StateOf(f);
    if (unread.isEmpty() && unshown.isEmpty() && tooLong.isEmpty()) return;
    const QString crLf = QStringLiteral("\r\n");
    QString text;
    if (!unread.isEmpty()) text += QStringLiteral("读取数据未成功！") + gDoubleCrLf + unread + gDoubleCrLf;
    if (!unshown.isEmpty())
        text +=
            QStringLiteral("以下存储的内容窗口中无法按原样显示：") + crLf + unshown.join(crLf) + gDoubleCrLf;
    if (!tooLong.isEmpty())
        text +=
            QStringLiteral("以下存储的内容超过了能保存的长度：") + crLf + tooLong.join(crLf) + gDoubleCrLf;
    text += QStringLiteral(
        "不修改这些项时，保存会原样保留存储的内容；修改时请输入正确的内容，且不超过规定长度。");
    ui::MsgBox(text, ui::vbExclamation, title);
}

// Does nothing while no row is armed, so an editor that never opened a stored record stays unarmed
// after its save.
void Shown::Rebase(const clsRecord::StoredRow& row) {
    if (!Armed()) return;
    row_ = row;
    opened_.clear();
    for (const Field& f : fields_) opened_ << StateOf(f);
}

bool Shown::Keeps(const QString& column) const {
    return Armed() && Kept().contains(column, Qt::CaseInsensitive);
}

// Starts from every column the row read and removes, without case, the column of each field whose
// state differs from its opened state. With fields Name and Tel and only Tel changed, every read
// column but Tel is kept.
QStringList Shown::Kept() const {
    QStringList kept = row_.columns;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (StateOf(fields_[i]) != opened_.value(static_cast<qsizetype>(i)))
            kept.removeIf(
                [&](const QString& c) { return c.compare(fields_[i].column, Qt::CaseInsensitive) == 0; });
    return kept;
}

// record.TooLong() names the offending column and its width. The first field for that column gives
// the control: its box, else its first control.
bool Shown::TooLongRefused(clsRecord& record, const std::vector<Field>& fields) {
    const std::optional<clsRecord::TooLongText> tooLong = record.TooLong();
    if (!tooLong) return false;
    QString caption = tooLong->column;
    QWidget* control = nullptr;
    for (const Field& f : fields) {
        if (f.column.compare(tooLong->column, Qt::CaseInsensitive) != 0) continue;
        control = f.box ? f.box : f.controls.empty() ? nullptr : f.controls.front();
        if (!f.caption.isEmpty()) {
            caption = f.caption;
        } else if (control && control->objectName().size() > 3) {
            // A box's label is named as the box is: txtName, lblName.
            const QString label = QStringLiteral("lbl") + control->objectName().mid(3);
            // The label is searched for in the control's whole window; when none is found, the
            // column's name stays the caption.
            if (const auto* l = control->window()->findChild<QLabel*>(label)) caption = CaptionOf(l);
        }
        break;
    }
    ui::MsgBox(TooLongText(caption, tooLong->width), ui::vbInformation, ui::LoadResString(12));
    if (control) control->setFocus();
    return true;
}

// Only changed fields with a box and a width are checked, so an unchanged too-long text passes and
// is written back as read. The text is measured after vb::TrimKeyBlanks, and the first field over
// its width stops the scan.
bool Shown::TooLongRefused() const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = fields_[i];
        if (!f.box || f.width <= 0 || StateOf(f) == opened_.value(static_cast<qsizetype>(i))) continue;
        if (vb::TrimKeyBlanks(TextOf(f.box)).size() <= f.width) continue;
        ui::MsgBox(TooLongText(f.caption, f.width), ui::vbInformation, ui::LoadResString(12));
        f.box->setFocus();
        return true;
    }
    return false;
}

}  // namespace stored
