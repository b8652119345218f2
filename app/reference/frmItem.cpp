#include "reference/frmItem.h"

#include <exception>

#include "ado/Error.h"
#include "core/KeyReferences.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmItem.h"
#include "vbrt/Vb.h"

frmItem::frmItem(QWidget* parent) : RecordEditor(parent), ui(std::make_unique<Ui::frmItem>()) {
    ui->setupUi(this);
    WireControls();
}

frmItem::~frmItem() = default;

void frmItem::FillFields() {
    ui->txtName->setText(mIN_NAME);
    ui->txtNote->setText(mIN_NOTE);
}

void frmItem::ClearEntries() {
    ui->txtName->clear();
    ui->txtNote->clear();
}

QString frmItem::Name() const {
    return KeyOfBox(ui->txtName, mIN_NAME);
}

QString frmItem::Note() const {
    return KeyOfBox(ui->txtNote, mIN_NOTE);
}

std::vector<EditorForm::StoredText> frmItem::StoredTexts() {
    // The widths the code-list record keeps (clsItem); the boxes take fewer.
    return {{ui->lblName, ui->txtName, mIN_NAME, 50}, {ui->lblNote, ui->txtNote, mIN_NOTE, 50}};
}

std::vector<stored::Shown::Field> frmItem::ShownFields() {
    using F = stored::Shown;
    return {F::Text("F_Name", ui->lblName, ui->txtName), F::Text("F_Note", ui->lblNote, ui->txtNote)};
}

std::vector<EditorForm::Required> frmItem::RequiredFields() {
    return {};  // the name has its own message (ExtraChecks)
}

// Other tables refer to an item by its name, so two items of one list never share a name. Asked here to
// tell the user at once, and decided again inside the save (DecidingChecks).
bool frmItem::ExtraChecks() {
    if (vb::Trim(Name()).isEmpty()) {
        ui::MsgBox(ui::LoadResString(10), ui::vbInformation, windowTitle());
        ui->txtName->setFocus();
        return false;
    }
    if (!KeyIsPlain(ui->txtName, ui->lblName, mIN_NAME)) return false;
    try {
        return Allowed(DecidingChecks(*gConn));
    } catch (const ado::Error& e) {
        return ValueIsFree(DB_FAIL, false, e.Text(), QString(), ui->txtName);
    }
}

EditorForm::Refusal frmItem::DecidingChecks(ado::Connection& conn) {
    clsItem item;
    item.TableIndex(mIN_FORMINDEX);
    static_cast<ClsBase&>(item).HConnect(&conn);
    bool found = false;
    QString err;
    if (item.NameExists(Name(), mIN_ISEDIT ? mIN_ID : -1, found, err) != DB_OK)
        throw ado::Error(ado::hr::Fail, err);
    if (found) return {NameTakenText(mIN_CAPTION, Name()), ui->txtName};
    if (mIN_FORMINDEX != C_ITEM_ROSTCODE) return {};
    // Employees name a rotation code or a plan in one column: the two kinds never share a name.
    return {KeyReferences::ShiftNameRefusal(conn, KeyReferences::ShiftKind::RostCode, Name(),
                                            mIN_ISEDIT ? mIN_NAME : QString()),
            ui->txtName};
}

bool frmItem::Assign(clsItem& item) {
    item.TableIndex(mIN_FORMINDEX);
    int16_t id = mIN_ID;
    if (!mIN_ISEDIT) {
        QString msg;
        eDB_RESULT r = DB_FAIL;
        try {
            r = item.GetMaxID(mIN_FORMINDEX, id, msg);
        } catch (const std::exception& e) {
            msg = QString::fromUtf8(e.what());
        }
        if (r != DB_OK) {
            if (!msg.isEmpty()) ui::MsgBox(msg, ui::vbInformation, QStringLiteral("提示"));
            return false;
        }
    }
    savedId_ = id;
    item.FItemID(id);
    item.FName(Name());
    item.FNote(Note());
    return true;
}

QVariantList frmItem::SavedValues() {
    return {savedId_, Name(), Note()};
}

QWidget* frmItem::FirstField() {
    return ui->txtName;
}

void frmItem::UnexpectedError(const std::exception& e) {
    ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + QString::fromUtf8(e.what()), ui::vbExclamation,
               windowTitle());
}

void frmItem::StoredKey(clsItem& item) {
    item.TableIndex(mIN_FORMINDEX);
    item.FItemID(mIN_ID);
}

void frmItem::TakeStored(clsItem& item) {
    mIN_NAME = item.FName();
    mIN_NOTE = item.FNote();
}
