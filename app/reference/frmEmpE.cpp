#include "reference/frmEmpE.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

#include "core/KeyReferences.h"
#include "core/mdlConst.h"
#include "shell/modKao.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmEmpE.h"
#include "utils/clsGetPy.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kEmpIdWidth = 10;      // T_Emp.F_EmpID
constexpr int kPhotoPathWidth = 50;  // what the record keeps of the path
// A photo is read only from a regular file of at most this size, decoded to at most this many bytes.
constexpr qint64 kPhotoFileLimit = 10 * 1024 * 1024;
constexpr qint64 kPhotoPixelBytesLimit = 64 * 1024 * 1024;

// The picture of a photo file. Only a regular file of sensible size is opened (a FIFO or a device would
// block the window for good), and a picture whose decoded size would be huge is not decoded.
QPixmap ReadPhoto(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kPhotoFileLimit) return {};
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() * 4 > kPhotoPixelBytesLimit) return {};
    return QPixmap::fromImage(reader.read());
}

// Selects the entry of a stored value (trimmed: the lists show names trimmed). A value the list does not
// offer (an item renamed since, or a plan name the plan assignment wrote) becomes an entry of its own, so
// that saving keeps it unless the user picks another.
void SelectOrKeep(QComboBox* combo, const QString& value) {
    const QString kept = vb::Trim(value);
    combo->setCurrentIndex(-1);
    SelectComboByText(combo, kept);
    if (combo->currentIndex() >= 0 || kept.isEmpty()) return;
    combo->addItem(kept);
    combo->setCurrentIndex(combo->count() - 1);
}

// The chooser's filters from the system's "caption|pattern|caption|pattern" text.
QStringList NameFilters(const QString& vbFilter) {
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        out << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

}  // namespace

frmEmpE::frmEmpE(QWidget* parent) : RecordEditor(parent), ui(std::make_unique<Ui::frmEmpE>()) {
    ui->setupUi(this);
    ui->cboSex->setCurrentIndex(-1);
    cdgFile_ = new QFileDialog(this);
    cdgFile_->setObjectName(QStringLiteral("cdgFile"));
    cdgFile_->setOption(QFileDialog::DontUseNativeDialog);
    cdgFile_->setFileMode(QFileDialog::ExistingFile);
    cdgFile_->setAcceptMode(QFileDialog::AcceptOpen);
    WireControls();
    cdgFile_->removeEventFilter(this);
    for (QWidget* w : cdgFile_->findChildren<QWidget*>()) w->removeEventFilter(this);
}

frmEmpE::~frmEmpE() = default;

QList<QWidget*> frmEmpE::Frames() const {
    return {ui->chkIsKQ, ui->picPhoto, ui->chkRatifier};
}

void frmEmpE::showEvent(QShowEvent* e) try {
    if (!listsFilled_) {
        listsFilled_ = true;
        FillItemList(ui->cboDept, C_ITEM_DEPT, false);
        if (ui->cboDept->count() > 0) ui->cboDept->setCurrentIndex(0);
        // The blank entry: no rotation code.
        ui->cboPBSet->clear();
        ui->cboPBSet->addItem(QStringLiteral("  "));
        FillItemList(ui->cboPBSet, C_ITEM_ROSTCODE, true);
        ui->cboPBSet->setCurrentIndex(-1);
    }
    RecordEditor::showEvent(e);
    if (!getPy_) getPy_ = std::make_unique<clsGetPy>();
} catch (...) {
    ui::TellUnhandled();
}

void frmEmpE::FillFields() {
    // The box shows a stored number whole, also one longer than the column (an older database): a number
    // cut by the box would be saved as another.
    ui->txtCode->setMaxLength(std::max<int>(kEmpIdWidth, static_cast<int>(mIN_EMPID.size())));
    ui->txtCode->setText(mIN_EMPID);
    ui->txtName->setText(mIN_NAME);
    ui->txtSpell->setText(mIN_SPELL);
    SelectOrKeep(ui->cboDept, mIN_DEPT);
    SelectOrKeep(ui->cboSex, mIN_SEX);
    SelectOrKeep(ui->cboPBSet, mIN_ROSTCODE);
    ui->txtCardID->setText(mIN_CARDID);
    ui->txtIDCard->setText(mIN_IDCARD);
    ui->chkIsKQ->setChecked(mIN_ISKQ != 0);
    ui->chkRatifier->setChecked(mIN_ISRATIFIER != 0);
    ui->txtWork->setText(mIN_WORK);
    ui->txtDegree->setText(mIN_DEGREE);
    ui->txtJoinDate->setText(mIN_JOINDATE);
    ui->txtTel->setText(mIN_TEL);
    ui->txtPost->setText(mIN_POSTCODE);
    ui->txtAddr->setText(mIN_ADDR);
    ui->txtNote->setText(mIN_NOTE);
    // The stored path stays even when its file cannot be shown.
    photoPath_ = mIN_PHOTO;
    ShowPhoto(mIN_PHOTO);
}

void frmEmpE::ShowPhoto(const QString& path) {
    if (vb::Trim(path).isEmpty()) {
        ui->picPhoto->setPixmap(QPixmap());
        return;
    }
    const QPixmap picture = ReadPhoto(path);
    if (picture.isNull())
        ui->picPhoto->setText(QStringLiteral("照片无法显示"));
    else
        ui->picPhoto->setPixmap(picture);
}

void frmEmpE::SetPhoto(const QPixmap& picture, const QString& path) {
    ui->picPhoto->setPixmap(picture);
    photoPath_ = path;
    MarkDirty();
}

void frmEmpE::ClearEntries() {
    // Department, sex, rotation code and the rest stay for the next employee of the same group.
    ui->txtCode->clear();
    ui->txtName->clear();
    ui->txtSpell->clear();
    ui->txtCardID->clear();
    ui->txtIDCard->clear();
    ui->chkIsKQ->setChecked(true);
    SetPhoto(QPixmap(), QString());
}

std::vector<EditorForm::Required> frmEmpE::RequiredFields() {
    return {{ui->lblCode, ui->txtCode, vb::Trim(ui->txtCode->text())},
            {ui->lblName, ui->txtName, vb::Trim(ui->txtName->text())}};
}

// Asked here to tell the user at once, and decided again inside the save (DecidingChecks).
bool frmEmpE::ExtraChecks() {
    if (!KeyIsPlain(ui->txtCode, ui->lblCode, mIN_EMPID)) return false;
    // Swipes are filed by the card number: a tab in it would match no terminal's record.
    if (!KeyIsPlain(ui->txtCardID, ui->lblCardID, mIN_CARDID)) return false;
    if (const QString id = KeyOfBox(ui->txtCode, mIN_EMPID); id.size() > kEmpIdWidth) {
        // The column holds no more: saved, the number would be cut and the employee silently renumbered.
        ui::MsgBox(QStringLiteral("员工编号“%1”超过%2个字符，不能保存。请输入不超过%2个字符的编号！")
                       .arg(id, QString::number(kEmpIdWidth)),
                   ui::vbInformation, ui::LoadResString(12));
        ui->txtCode->setFocus();
        return false;
    }
    try {
        if (!Allowed(DecidingChecks(*gConn))) return false;
    } catch (const ado::Error& e) {
        return ValueIsFree(DB_FAIL, false, e.Text(), QString(), ui->txtCode);
    }
    const QString id = KeyOfBox(ui->txtCode, mIN_EMPID);
    if (mIN_ISEDIT && id != mIN_EMPID) return RenumberingAgreed(id);
    return true;
}

// An id or a card number another employee holds is refused: a second holder of a card would never get a
// swipe (the collection files each card's swipes under the first).
EditorForm::Refusal frmEmpE::DecidingChecks(ado::Connection& conn) {
    const QString id = KeyOfBox(ui->txtCode, mIN_EMPID);
    const QString card = vb::TrimKeyBlanks(ui->txtCardID->text());
    const QString self = mIN_ISEDIT ? mIN_EMPID : QString();
    struct Check {
        clsEmp::HolderOf what;
        QString text;
        QLineEdit* box;
        const char* message;
    };
    const Check checks[] = {
        {clsEmp::HolderOf::Id, id, ui->txtCode, "该编号已经是员工%1(%2)的编号，请重新输入！"},
        {clsEmp::HolderOf::Card, card, ui->txtCardID, "该卡号已经被员工%1(%2)使用，请重新输入！"}};
    for (const Check& c : checks) {
        if (c.text.isEmpty()) continue;
        clsEmp emp;
        static_cast<ClsBase&>(emp).HConnect(&conn);
        bool found = false;
        QString holderId, holderName, err;
        if (emp.FindHolder(c.what, c.text, self, found, holderId, holderName, err) != DB_OK)
            throw ado::Error(ado::hr::Fail, err);
        if (found) return {QString::fromUtf8(c.message).arg(holderName, holderId), c.box};
    }
    // A department or rotation code newly chosen from the lists filled when the editor opened must still
    // exist: another workstation may have renamed or deleted it since.
    const struct {
        QComboBox* box;
        QString stored;
        const char* table;
        const char* noun;
    } names[] = {{ui->cboDept, mIN_DEPT, "T_Dept", "部门"},
                 {ui->cboPBSet, mIN_ROSTCODE, "T_RostCode", "轮值组合"}};
    for (const auto& n : names) {
        const QString chosen = vb::Trim(n.box->currentText());
        if (chosen == vb::Trim(n.stored)) continue;
        const QString gone = KeyReferences::GoneNameText(conn, QString::fromLatin1(n.table),
                                                         QString::fromUtf8(n.noun), chosen);
        if (!gone.isEmpty()) return {gone, n.box};
    }
    return {};
}

// A changed number takes the employee's swipes, registers, daily and monthly records and rosters along,
// once the user agrees. A number that such records already hold is refused: it would merge two people.
bool frmEmpE::RenumberingAgreed(const QString& id) {
    int64_t taken = 0, own = 0, unblanked = 0;
    try {
        taken = KeyReferences::EmployeeRows(*gConn, id, mIN_EMPID);
        own = KeyReferences::EmployeeRows(*gConn, mIN_EMPID);
        // His number without its blanks: the rows under it become his as they stand, and the user is told.
        if (taken == 0 && id != mIN_EMPID) unblanked = KeyReferences::EmployeeRows(*gConn, id);
    } catch (const ado::Error& e) {
        return ValueIsFree(DB_FAIL, false, e.Text(), QString(), ui->txtCode);
    }
    if (!ValueIsFree(DB_OK, taken > 0, QString(), clsEmp::NumberHasRecordsText(id), ui->txtCode))
        return false;
    if (own == 0 && unblanked == 0) return true;
    QString question = QStringLiteral("员工编号将由“%1”改为“%2”。").arg(mIN_EMPID, id) + gDoubleCrLf;
    if (own > 0)
        question +=
            QStringLiteral("该员工已有的%1条刷卡、请假、出差、加班、外勤、考勤和排班记录将一并改为新编号。")
                .arg(own);
    if (unblanked > 0)
        question += QStringLiteral("编号“%1”下已有的%2条记录将算作该员工的记录。").arg(id).arg(unblanked);
    question += QStringLiteral("是否继续？");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, windowTitle()) == ui::vbYes) return true;
    ui->txtCode->setFocus();
    return false;
}

// A department or rotation code left as stored is written back as stored, blanks at its ends and all (the
// lists show names trimmed); one chosen anew is the list's name.
QString frmEmpE::KeptName(const QComboBox* box, const QString& stored) const {
    const QString chosen = vb::Trim(box->currentText());
    return mIN_ISEDIT && chosen == vb::Trim(stored) ? stored : chosen;
}

bool frmEmpE::Assign(clsEmp& e) {
    const QString id = KeyOfBox(ui->txtCode, mIN_EMPID);
    e.FKey(mIN_ISEDIT ? mIN_EMPID : id);
    e.FEmpID(id);
    // A box the user left as it was gives its stored value back exactly; one edited gives its text trimmed.
    e.FName(KeyOfBox(ui->txtName, mIN_NAME));
    e.FSpell(KeyOfBox(ui->txtSpell, mIN_SPELL));
    e.FDept(KeptName(ui->cboDept, mIN_DEPT));
    e.FSex(vb::Trim(ui->cboSex->currentText()));
    e.FCardID(KeyOfBox(ui->txtCardID, mIN_CARDID));
    e.FIDCard(KeyOfBox(ui->txtIDCard, mIN_IDCARD));
    e.FIsKQ(ui->chkIsKQ->isChecked() ? 1 : 0);
    e.FShift(KeptName(ui->cboPBSet, mIN_ROSTCODE));
    e.FWork(KeyOfBox(ui->txtWork, mIN_WORK));
    e.FDegree(KeyOfBox(ui->txtDegree, mIN_DEGREE));
    e.FJoinDate(KeyOfBox(ui->txtJoinDate, mIN_JOINDATE));
    e.FTel(KeyOfBox(ui->txtTel, mIN_TEL));
    e.FPostCode(KeyOfBox(ui->txtPost, mIN_POSTCODE));
    e.FAddr(KeyOfBox(ui->txtAddr, mIN_ADDR));
    e.FPhoto(mIN_ISEDIT && photoPath_ == mIN_PHOTO ? mIN_PHOTO : vb::Trim(photoPath_));
    e.FIsRatifier(ui->chkRatifier->isChecked() ? 1 : 0);
    e.FNote(KeyOfBox(ui->txtNote, mIN_NOTE));
    return true;
}

std::vector<EditorForm::StoredText> frmEmpE::StoredTexts() {
    // The widths the employee record keeps (clsEmp).
    return {{ui->lblName, ui->txtName, mIN_NAME, 20},       {ui->lblSpell, ui->txtSpell, mIN_SPELL, 5},
            {ui->lblCardID, ui->txtCardID, mIN_CARDID, 10}, {ui->lblIDCard, ui->txtIDCard, mIN_IDCARD, 20},
            {ui->lblWork, ui->txtWork, mIN_WORK, 20},       {ui->lblDegree, ui->txtDegree, mIN_DEGREE, 20},
            {ui->lblTel, ui->txtTel, mIN_TEL, 20},          {ui->lblPost, ui->txtPost, mIN_POSTCODE, 6},
            {ui->lblAddr, ui->txtAddr, mIN_ADDR, 50},       {ui->lblNote, ui->txtNote, mIN_NOTE, 50}};
}

std::vector<stored::Shown::Field> frmEmpE::ShownFields() {
    using F = stored::Shown;
    // The widths of the texts in boxes are told and checked through StoredTexts; the lists' here.
    return {F::Text("F_EmpID", ui->lblCode, ui->txtCode),
            F::Text("F_Name", ui->lblName, ui->txtName),
            F::Text("F_Spell", ui->lblSpell, ui->txtSpell),
            F::Text("F_Dept", ui->lblDept, ui->cboDept, 50),
            F::Text("F_Sex", ui->lblSex, ui->cboSex, 2),
            F::Text("F_CardID", ui->lblCardID, ui->txtCardID),
            F::Text("F_IDCard", ui->lblIDCard, ui->txtIDCard),
            F::Of("F_IsKQ", {ui->chkIsKQ}),
            F::Of("F_IsRatifier", {ui->chkRatifier}),
            F::Text("F_Shift", ui->lblPBSet, ui->cboPBSet, 20),
            F::Text("F_Work", ui->lblWork, ui->txtWork),
            F::Text("F_Degree", ui->lblDegree, ui->txtDegree),
            F::Text("F_JoinDate", ui->lblJoinDate, ui->txtJoinDate),
            F::Text("F_Tel", ui->lblTel, ui->txtTel),
            F::Text("F_PostCode", ui->lblPost, ui->txtPost),
            F::Text("F_Addr", ui->lblAddr, ui->txtAddr),
            F::State(QStringLiteral("F_Photo"), [this] { return photoPath_; }),
            F::Text("F_Note", ui->lblNote, ui->txtNote)};
}

QVariantList frmEmpE::SavedValues() {
    return {KeyOfBox(ui->txtCode, mIN_EMPID),
            KeyOfBox(ui->txtName, mIN_NAME),
            KeyOfBox(ui->txtSpell, mIN_SPELL),
            KeptName(ui->cboDept, mIN_DEPT),
            vb::Trim(ui->cboSex->currentText()),
            KeyOfBox(ui->txtCardID, mIN_CARDID),
            KeyOfBox(ui->txtIDCard, mIN_IDCARD),
            ui->chkIsKQ->isChecked() ? 1 : 0,
            KeptName(ui->cboPBSet, mIN_ROSTCODE),
            KeyOfBox(ui->txtWork, mIN_WORK),
            KeyOfBox(ui->txtDegree, mIN_DEGREE),
            KeyOfBox(ui->txtJoinDate, mIN_JOINDATE),
            KeyOfBox(ui->txtTel, mIN_TEL),
            KeyOfBox(ui->txtPost, mIN_POSTCODE),
            KeyOfBox(ui->txtAddr, mIN_ADDR),
            mIN_ISEDIT && photoPath_ == mIN_PHOTO ? mIN_PHOTO : vb::Trim(photoPath_),
            ui->chkRatifier->isChecked() ? 1 : 0,
            KeyOfBox(ui->txtNote, mIN_NOTE)};
}

QWidget* frmEmpE::FirstField() {
    return ui->txtCode;
}

void frmEmpE::txtName_LostFocus() {
    if (!getPy_) return;
    QString name = vb::Trim(ui->txtName->text());
    const QString spell = getPy_->GetPy(name).toUpper();
    if (ui->txtSpell->text() != spell) ui->txtSpell->setText(spell);
}

bool frmEmpE::TakeTyped() {
    // A save from inside the name box leaves it: the initials follow the name as on any leaving.
    if (focusWidget() == ui->txtName) txtName_LostFocus();
    return RecordEditor::TakeTyped();
}

void frmEmpE::picPhoto_DblClick() {
    cdgFile_->setWindowTitle(ui::LoadResString(301));
    cdgFile_->setDirectory(QDir(AppPath()).filePath(QStringLiteral("Pic")));
    const QStringList filters = NameFilters(ui::LoadResString(302));
    cdgFile_->setNameFilters(filters);
    if (filters.size() >= 3) cdgFile_->selectNameFilter(filters[2]);
    // Cancelling changes nothing.
    if (cdgFile_->exec() != QDialog::Accepted) return;
    const QString name = cdgFile_->selectedFiles().value(0);
    if (vb::Trim(name).isEmpty()) {
        SetPhoto(QPixmap(), QString());
        return;
    }
    const QPixmap picture = ReadPhoto(name);
    if (picture.isNull()) return;  // no picture: nothing changes
    // A cut path would point at no file; refuse it rather than store it.
    if (vb::Trim(name).size() > kPhotoPathWidth) {
        ui::MsgBox(QStringLiteral("照片文件的路径超过50个字符，请把照片放在程序的Pic文件夹中。"),
                   ui::vbInformation, ui::LoadResString(12));
        return;
    }
    SetPhoto(picture, name);
}

void frmEmpE::txtJoinDate_DblClick() {
    PickDate(ui->txtJoinDate, this);
}

bool frmEmpE::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::FocusOut && watched == ui->txtName) {
        txtName_LostFocus();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->picPhoto) {
            picPhoto_DblClick();
            return true;
        }
        if (watched == ui->txtJoinDate) {
            txtJoinDate_DblClick();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == ui->txtJoinDate) {
        return false;  // the join date keeps its cursor: no select-all
    }
    return RecordEditor::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

void frmEmpE::StoredKey(clsEmp& e) {
    e.FKey(mIN_EMPID);
}

void frmEmpE::TakeStored(clsEmp& e) {
    mIN_EMPID = e.FEmpID();
    mIN_NAME = e.FName();
    mIN_SPELL = e.FSpell();
    mIN_DEPT = e.FDept();
    mIN_SEX = e.FSex();
    mIN_CARDID = e.FCardID();
    mIN_IDCARD = e.FIDCard();
    mIN_ISKQ = e.FIsKQ();
    mIN_ROSTCODE = e.FShift();
    mIN_WORK = e.FWork();
    mIN_DEGREE = e.FDegree();
    mIN_JOINDATE = e.FJoinDate();
    mIN_TEL = e.FTel();
    mIN_POSTCODE = e.FPostCode();
    mIN_ADDR = e.FAddr();
    mIN_PHOTO = e.FPhoto();
    mIN_ISRATIFIER = e.FIsRatifier();
    mIN_NOTE = e.FNote();
}
