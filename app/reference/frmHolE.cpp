#include "reference/frmHolE.h"

#include <QDate>

#include "reference/StoredRecord.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmHolE.h"
#include "vbrt/Vb.h"

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

void SetDate(ui::DateBox* picker, const QString& text) {
    const QDate d = QDate::fromString(vb::Trim(text), kDateFormat);
    if (d.isValid()) picker->setDate(d);
}

// A picker showing no date: a stored date it could not take is never shown as some other day.
void ShowNoDate(ui::DateBox* picker) {
    picker->setNoDate();
}

// The picker's date as stored text; empty while it shows no date.
QString DateOf(const ui::DateBox* picker) {
    if (!picker->hasDate()) return QString();
    return vb::Trim(picker->date().toString(kDateFormat));
}
}  // namespace

frmHolE::frmHolE(QWidget* parent) : RecordEditor(parent), ui(std::make_unique<Ui::frmHolE>()) {
    ui->setupUi(this);
    // A new holiday starts from today; save-and-new keeps the dates of the one before.
    ui->dtDateFr->setDate(QDate::currentDate());
    ui->dtDateTo->setDate(QDate::currentDate());
    WireControls();
}

frmHolE::~frmHolE() = default;

void frmHolE::FillFields() {
    ui->txtName->setText(mIN_NAME);
    SetDate(ui->dtDateFr, mIN_DATEFR);
    SetDate(ui->dtDateTo, mIN_DATETO);
}

void frmHolE::ClearEntries() {
    ui->txtName->clear();
}

QString frmHolE::Name() const {
    return KeyOfBox(ui->txtName, mIN_NAME);
}

std::vector<EditorForm::StoredText> frmHolE::StoredTexts() {
    return {{ui->lblName, ui->txtName, mIN_NAME, 20}};  // the width clsHoliday keeps
}
QString frmHolE::DateFr() const {
    return DateOf(ui->dtDateFr);
}
QString frmHolE::DateTo() const {
    return DateOf(ui->dtDateTo);
}

std::vector<EditorForm::Required> frmHolE::RequiredFields() {
    return {{ui->lblName, ui->txtName, Name()},
            {ui->lblDateFr, ui->dtDateFr, DateFr()},
            {ui->lblDateTo, ui->dtDateTo, DateTo()}};
}

bool frmHolE::ExtraChecks() {
    if (ui->dtDateTo->date() >= ui->dtDateFr->date()) return true;
    ui::MsgBox(QStringLiteral("结束日期不能早于开始日期，请重新输入！"), ui::vbInformation,
               ui::LoadResString(12));
    ui->dtDateTo->setFocus();
    return false;
}

bool frmHolE::Assign(clsHoliday& h) {
    int16_t id = mIN_ID;
    if (!mIN_ISEDIT) {
        QString msg;
        if (h.GetMaxID(id, msg) != DB_OK) return false;
    }
    savedId_ = id;
    h.FID(id);
    h.FName(Name());
    h.FDateFr(DateFr());
    h.FDateTo(DateTo());
    return true;
}

QVariantList frmHolE::SavedValues() {
    return {savedId_, Name(), DateFr(), DateTo()};
}

QWidget* frmHolE::FirstField() {
    return ui->txtName;
}

QString frmHolE::CaptionFirstPart() const {
    return ui::LoadResString(250);
}

QList<QWidget*> frmHolE::Frames() const {
    return {ui->fraKQJ};
}

void frmHolE::StoredKey(clsHoliday& h) {
    h.FID(mIN_ID);
}

void frmHolE::TakeStored(clsHoliday& h) {
    mIN_NAME = h.FName();
    mIN_DATEFR = h.FDateFr();
    mIN_DATETO = h.FDateTo();
    // Another program may have stored a text that is no date: told, and the picker shows no date (not
    // today), so the save asks for one.
    QStringList notDates;
    if (!QDate::fromString(vb::Trim(mIN_DATEFR), kDateFormat).isValid())
        notDates << QStringLiteral("F_DateFr");
    if (!QDate::fromString(vb::Trim(mIN_DATETO), kDateFormat).isValid())
        notDates << QStringLiteral("F_DateTo");
    if (notDates.isEmpty()) return;
    stored::TellUnreadFields(QStringLiteral("不是日期（%1）").arg(notDates.join(QStringLiteral("、"))),
                             mIN_CAPTION);
    unread_ << notDates;
}

void frmHolE::EmptyUnread(const QStringList& columns) {
    if (columns.contains(QStringLiteral("F_DateFr"))) ShowNoDate(ui->dtDateFr);
    if (columns.contains(QStringLiteral("F_DateTo"))) ShowNoDate(ui->dtDateTo);
}
