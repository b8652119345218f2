#include "reference/frmHolE.h"

#include <QDate>

#include "reference/StoredRecord.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmHolE.h"
#include "vbrt/Vb.h"

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A stored text that is no date shows no date, never some other day (told on opening, kept as stored).
void SetDate(ui::DateBox* picker, const QString& text) {
    const QDate d = QDate::fromString(vb::Trim(text), kDateFormat);
    if (d.isValid())
        picker->setDate(d);
    else
        picker->setNoDate();
}

// The picker's date as stored text; empty while it shows no date.
QString DateOf(const ui::DateBox* picker) {
    if (!picker->hasDate()) return QString();
    return vb::Trim(picker->date().toString(kDateFormat));
}

// The date an update writes. A picker shows none only for a stored text kept as it is (the save asks for
// a date otherwise), which is written back after the update: the statement takes a date in its place.
QString WrittenDate(const ui::DateBox* picker) {
    return picker->hasDate() ? DateOf(picker) : QDate::currentDate().toString(kDateFormat);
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

std::vector<stored::Shown::Field> frmHolE::ShownFields() {
    using F = stored::Shown;
    return {F::Text("F_Name", ui->lblName, ui->txtName), F::Text("F_DateFr", ui->lblDateFr, ui->dtDateFr),
            F::Text("F_DateTo", ui->lblDateTo, ui->dtDateTo)};
}

// A stored date the picker could not show, left as it was, is kept as stored: it is not asked for.
std::vector<EditorForm::Required> frmHolE::RequiredFields() {
    std::vector<Required> required = {{ui->lblName, ui->txtName, Name()}};
    if (!KeepsStored("F_DateFr")) required.push_back({ui->lblDateFr, ui->dtDateFr, DateFr()});
    if (!KeepsStored("F_DateTo")) required.push_back({ui->lblDateTo, ui->dtDateTo, DateTo()});
    return required;
}

bool frmHolE::ExtraChecks() {
    if (!ui->dtDateFr->hasDate() || !ui->dtDateTo->hasDate()) return true;  // one kept as stored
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
    h.FDateFr(WrittenDate(ui->dtDateFr));
    h.FDateTo(WrittenDate(ui->dtDateTo));
    return true;
}

QVariantList frmHolE::SavedValues() {
    // A date kept as stored is the list's as stored.
    return {savedId_, Name(), ui->dtDateFr->hasDate() ? DateFr() : mIN_DATEFR,
            ui->dtDateTo->hasDate() ? DateTo() : mIN_DATETO};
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
}
