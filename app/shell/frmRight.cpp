#include "shell/frmRight.h"

#include <QCheckBox>
#include <exception>

#include "core/clsUser.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmRight.h"

frmRight::frmRight(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmRight>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->chkAllSel, &QCheckBox::clicked, this, [this](bool ticked) { SetAllRights(ticked); });
    connect(ui->chkAllClear, &QCheckBox::clicked, this, [this](bool ticked) { SetAllRights(!ticked); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (SaveRight()) accept();
    });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

frmRight::~frmRight() = default;

void frmRight::showEvent(QShowEvent* e) {
    if (!loaded_) {
        loaded_ = true;
        ui::SetBackColor(this, ui::kLightGrey);
        ui::SetBackColor(ui->Frame1, ui::kLightGrey);
        setWindowTitle(ResText(1658, QStringLiteral("为(")) + UserID +
                       ResText(1659, QStringLiteral(")设置权限")));
        LoadRight();
    }
    QDialog::showEvent(e);
}

QCheckBox* frmRight::Box(int i) const {
    return findChild<QCheckBox*>(QStringLiteral("chkRight_%1").arg(i));
}

void frmRight::LoadRight() {
    mask_ = 0;
    try {
        clsUser user;
        user.HConnect(gConn.get());
        user.FUserID(UserID);
        QString err;
        if (user.DoSearch(err, USER_BYUSERID) == DB_SELOK) mask_ = DecodeRightMask(user.FRight());
    } catch (const std::exception&) {
        mask_ = 0;
    }
    ShowRights();
}

void frmRight::ShowRights() {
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
    try {
        clsUser user;
        user.HConnect(gConn.get());
        user.FUserID(UserID);
        user.FRight(EncodeRightMask(TickedMask()));
        if (user.Update(err, USER_UPDATERIGHT) == DB_UPDOK) return true;
    } catch (const std::exception& e) {
        err += QString::fromLocal8Bit(e.what());
    }
    ui::MsgBox(ResText(1657, QStringLiteral("设置权限未成功！")) + gDoubleCrLf + err, ui::vbInformation,
               windowTitle());
    return false;
}
