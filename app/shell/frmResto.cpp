#include "shell/frmResto.h"

#include <QFileDialog>
#include <QStyle>

#include "shell/DbOperation.h"
#include "shell/JobWindow.h"
#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modMaint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmResto.h"

namespace {
const QString kTitle = QStringLiteral("数据恢复");
}  // namespace

frmResto::frmResto(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmResto>()) {
    ui->setupUi(this);
    InitMaintDialog(this, ui->imgPic, QStyle::SP_BrowserReload, ui->cmdOK, ui->cmdCancel);

    cdgFile_ = new QFileDialog(this, QStringLiteral("选取恢复文件名"));
    cdgFile_->setObjectName(QStringLiteral("cdgFile"));
    cdgFile_->setOption(QFileDialog::DontUseNativeDialog);
    cdgFile_->setAcceptMode(QFileDialog::AcceptOpen);
    cdgFile_->setFileMode(QFileDialog::ExistingFile);
    // File names are case-sensitive here, and backups end in ".bak" or ".BAK". The database as it was before
    // a replacement, which the start names when a stopped job left it, can be picked as well.
    cdgFile_->setNameFilters(
        {QStringLiteral("恢复文件 (*.bak *.BAK)"), QStringLiteral("替换前的数据库 (*.mdb.old *.mdb.old-*)")});

    ui::Connect(ui->Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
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
    if (RefuseWhileOperationRuns(kTitle)) return false;
    const QString source = ui::BoxText(ui->txtFileName);
    if (source.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入恢复文件名！"), ui::vbInformation, kTitle);
        ui->txtFileName->setFocus();
        return false;
    }
    DisableForm(this);
    DbJobResult r;
    {
        JobWindow window(QStringLiteral("正在恢复数据库，请稍候..."));
        // The file is replaced: a connection left open would go on with the old one, and the job's
        // exclusive presence mark counts this connection as another workstation.
        if (gConn && gConn->IsOpen()) gConn->Close();
        const QString path = gDBPath, key = GetDBPassword();
        window.Run([&] { r = RestoreDatabase(path, key, source, window.Steps()); });
    }
    return FinishClosingJob(this, r, QStringLiteral("恢复成功！"), QStringLiteral("恢复未成功！"), kTitle);
}

bool frmResto::eventFilter(QObject* watched, QEvent* event) try {
    if (MaintDialogKey(ui->cmdOK, ui->cmdCancel, watched, event, {ui->txtFileName})) return true;
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
