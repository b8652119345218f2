#include "shell/frmMBet.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>

#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmMBet.h"

namespace {
const QString kTitle = QStringLiteral("数据修复与压缩");
}  // namespace

frmMBet::frmMBet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMBet>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    ui->imgPic->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    ui->cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    installEventFilter(this);
}

frmMBet::~frmMBet() = default;

void frmMBet::cmdOKClick() {
    if (ui::MsgBox(QStringLiteral("您确定要执行数据修复与压缩？"), ui::vbOKCancel | ui::vbQuestion, kTitle) !=
        ui::vbOK)
        return;
    DoRepair();
}

bool frmMBet::DoRepair() {
    DisableForm(this);
    bool closedHere = false;
    if (gConn && gConn->IsOpen()) {
        gConn->Close();
        gConn.reset();
        closedHere = true;
    }
    const QString scratch = QDir(AppPath()).filePath(QStringLiteral("Data/tmpKAO.mdb"));
    const DbJobResult r = CompactDatabase(gDBPath, GetDBPassword(), scratch);
    if (r.ok) {
        if (!OpenDatabase()) {
            EndApplication();
            return false;
        }
        EnableForm(this);
        ui::MsgBox(QStringLiteral("数据修复与压缩成功！"), ui::vbInformation, kTitle);
        return true;
    }
    EnableForm(this);
    ui::MsgBox(QStringLiteral("数据修复与压缩未成功！") + r.description, ui::vbInformation, kTitle);
    if (closedHere && !OpenDatabase()) {
        EndApplication();
        return false;
    }
    return false;
}

bool frmMBet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            if (ui->cmdOK->isEnabled()) ui->cmdOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
