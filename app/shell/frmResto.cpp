#include "shell/frmResto.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QStyle>

#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmResto.h"
#include "vbrt/Vb.h"

namespace {
const QString kTitle = QStringLiteral("数据恢复");
}  // namespace

frmResto::frmResto(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmResto>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    ui->imgPic->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    ui->cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    cdgFile_ = new QFileDialog(this, QStringLiteral("选取恢复文件名"));
    cdgFile_->setObjectName(QStringLiteral("cdgFile"));
    cdgFile_->setOption(QFileDialog::DontUseNativeDialog);
    cdgFile_->setAcceptMode(QFileDialog::AcceptOpen);
    cdgFile_->setFileMode(QFileDialog::ExistingFile);
    // File names are case-sensitive here, and backups end in ".bak" or ".BAK".
    cdgFile_->setNameFilter(QStringLiteral("恢复文件 (*.bak *.BAK)"));

    connect(ui->Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    ui->txtFileName->installEventFilter(this);
    installEventFilter(this);
}

frmResto::~frmResto() = default;

void frmResto::Command1Click() {
    if (cdgFile_->exec() != QDialog::Accepted) return;
    const QStringList files = cdgFile_->selectedFiles();
    if (!files.isEmpty()) ui->txtFileName->setText(files.first());
}

void frmResto::cmdOKClick() {
    if (ui::MsgBox(QStringLiteral("您确定要执行恢复？"), ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
        return;
    DoRestore();
}

bool frmResto::DoRestore() {
    const QString source = vb::Trim(ui->txtFileName->text());
    if (source.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入恢复文件名！"), ui::vbInformation, kTitle);
        ui->txtFileName->setFocus();
        return false;
    }
    DisableForm(this);
    if (gConn && gConn->IsOpen()) gConn->Close();
    const DbJobResult r = RestoreDatabase(gDBPath, GetDBPassword(), source);
    EnableForm(this);
    if (!OpenDatabase()) {
        EndApplication();
        return false;
    }
    if (r.ok) {
        ui::MsgBox(QStringLiteral("恢复成功！"), ui::vbInformation, kTitle);
        return true;
    }
    ui::MsgBox(QStringLiteral("恢复未成功！") + r.description, ui::vbInformation, kTitle);
    return false;
}

bool frmResto::eventFilter(QObject* watched, QEvent* event) {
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
        if (watched == ui->txtFileName) {
            int16_t code = ui::KeyCode(k);
            if (code == 13) {
                EnterToTab(code);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
