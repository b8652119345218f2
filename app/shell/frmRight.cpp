/*
 * Edits one user's rights as a column of check boxes, where box i stands for bit i of a mask. The
 * account is read once, either by ReadStored before the show or by LoadRight at the first show,
 * into mask_ and stored_. ShowRights turns mask_ into ticks, and TickedMask turns ticks back into
 * a mask. SaveRight writes the encoded mask on the row of UserID and expects the row that was
 * read, so OK closes the dialog only when that write is accepted.
 */
#include "shell/frmRight.h"

#include <QCheckBox>
#include <exception>

#include "core/clsUser.h"
#include "reference/StoredRecord.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmRight.h"
#include "vbrt/Vb.h"

frmRight::frmRight(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmRight>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::Connect(ui->chkAllSel, &QCheckBox::clicked, this, [this](bool ticked) { SetAllRights(ticked); });
    // Ticking this box clears every right, and unticking it ticks them all, the reverse of the
    // select-all box above.
    ui::Connect(ui->chkAllClear, &QCheckBox::clicked, this, [this](bool ticked) { SetAllRights(!ticked); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        // A failed save leaves the dialog open, so the user can reload the stored rights or try
        // again.
        if (SaveRight()) accept();
    });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

frmRight::~frmRight() = default;

void frmRight::showEvent(QShowEvent* e) try {
    // The colouring, title and read happen at the first show only; a later show keeps the ticks
    // the user has made.
    if (!loaded_) {
        loaded_ = true;
        ui::SetBackColor(this, ui::kLightGrey);
        ui::SetBackColor(ui->Frame1, ui::kLightGrey);
        setWindowTitle(Caption());
        LoadRight();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

QString frmRight::Caption() const {
    return ResText(1658, QStringLiteral("为(")) + UserID + ResText(1659, QStringLiteral(")设置权限"));
}

QCheckBox* frmRight::Box(int i) const {
    return findChild<QCheckBox*>(QStringLiteral("chkRight_%1").arg(i));
}

eDB_RESULT frmRight::Read(QString& err) {
    clsUser user;
    user.HConnect(gConn.get());
    // A number of 0 means the caller knows only the login name, so the number is first looked up
    // by that name.
    int16_t number = UserNumber;
    if (number == 0) {
        // Known by its login name only: its number first.
        user.FUserID(UserID);
        const eDB_RESULT found = user.DoSearch(err, USER_BYUSERID);
        if (found != DB_SELOK) return found;
        number = user.FID();
    }
    user.FID(number);
    const eDB_RESULT r = user.ReadStored(err);
    if (r != DB_SELOK) return r;
    // Both number and login name are written back from the read, so a later save or re-read
    // addresses this same row.
    UserNumber = number;
    UserID = user.FUserID();  // as stored: the rights are saved on the row of this login name
    mask_ = DecodeRightMask(user.FRight());
    stored_ = user.Stored();
    return DB_SELOK;
}

// The result starts as a read error, so an exception also counts as a failed read and its text
// goes into the message.
bool frmRight::ReadStored() {
    QString err;
    eDB_RESULT r = DB_SELERR;
    try {
        r = Read(err);
    } catch (const std::exception& e) {
        err = QString::fromLocal8Bit(e.what());
    }
    if (r != DB_SELOK) {
        stored::TellUnread(r, err, Caption());
        return false;
    }
    // read_ keeps LoadRight from reading again, so the stored_ kept for the save stays the row
    // checked before the show.
    read_ = true;
    return true;
}

void frmRight::LoadRight() {
    // Unless ReadStored has read it already; an account that is not there shows no right.
    if (!read_) {
        mask_ = 0;
        try {
            QString err;
            // Read sets mask_ only on success, so an account that fails to read or is missing
            // leaves every box unticked.
            if (Read(err) != DB_SELOK) mask_ = 0;
        } catch (const std::exception&) {
            mask_ = 0;
        }
    }
    ShowRights();
}

void frmRight::ShowRights() {
    // Each box is found by its object name chkRight_<i>. For example, mask_ 5 (binary 101) ticks
    // boxes 0 and 2.
    for (int i = 0; i < kRightCount; ++i) Box(i)->setChecked((mask_ & (1 << i)) != 0);
}

void frmRight::SetAllRights(bool flag) {
    for (int i = 0; i < kRightCount; ++i) Box(i)->setChecked(flag);
}

int32_t frmRight::TickedMask() const {
    int32_t mask = 0;
    for (int i = 0; i < kRightCount; ++i)
        if (Box(i)->isChecked()) mask |= 1 << i;
    return mask;
}

bool frmRight::SaveRight() {
    QString err;
    eDB_RESULT result = DB_UPDERR;
    try {
        clsUser user;
        user.HConnect(gConn.get());
        user.FUserID(UserID);
        user.FRight(EncodeRightMask(TickedMask()));
        user.Expect(stored_);
        result = user.Update(err, USER_UPDATERIGHT);
        if (result == DB_UPDOK) {
            // The row as written becomes the new expectation, so a second OK from the same dialog
            // is not refused because of its own first write.
            stored_ = user.Stored();
            return true;
        }
    } catch (const std::exception& e) {
        err += QString::fromLocal8Bit(e.what());
    }
    // An account read when the dialog opened and changed or deleted since; one never found (the dialog
    // shown without a read) fails as any store.
    if (bool reload = false;
        stored_.Armed() && stored::TellRefused(result, ResText(4, QStringLiteral("保存提示")), reload)) {
        // Yes: the rights as stored now, to be changed again.
        if (reload && ReadStored()) ShowRights();
        return false;
    }
    ui::MsgBox(ResText(1657, QStringLiteral("设置权限未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
               windowTitle());
    return false;
}
