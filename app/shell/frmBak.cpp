#include "shell/frmBak.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "shell/DbOperation.h"
#include "shell/JobWindow.h"
#include "shell/frmDir.h"
#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modMaint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/OwnFiles.h"
#include "ui_frmBak.h"

namespace {
const QString kTitle = QStringLiteral("数据备份");
}  // namespace

frmBak::frmBak(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmBak>()) {
    ui->setupUi(this);
    InitMaintDialog(this, ui->imgPic, QStyle::SP_DriveHDIcon, ui->cmdOK, ui->cmdCancel);
    ui->txtPath->setText(QDir(AppPath()).filePath(QStringLiteral("Data")) + QLatin1Char('/'));
    ui->txtFileName->setText(DefaultBackupFileName(QDate::currentDate()));
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this, [this] { cmdSelClick(); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    ui->txtPath->installEventFilter(this);
    ui->txtFileName->installEventFilter(this);
    installEventFilter(this);
}

frmBak::~frmBak() = default;

void frmBak::cmdSelClick() {
    frmDir picker(this);
    const QString path = ui::BoxText(ui->txtPath);
    if (!path.isEmpty()) picker.InitPath = path;
    picker.exec();
    if (picker.IsSelected) ui->txtPath->setText(picker.SelectedPath);
}

void frmBak::cmdOKClick() {
    if (ui::MsgBox(QStringLiteral("您确定要执行备份？"), ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
        return;
    DoBackup();
}

bool frmBak::DoBackup() {
    if (RefuseWhileOperationRuns(kTitle)) return false;
    const QString path = ui::BoxText(ui->txtPath);
    QString name = ui::BoxText(ui->txtFileName);
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入备份路径！"), ui::vbInformation, kTitle);
        ui->txtPath->setFocus();
        return false;
    }
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入备份文件名！"), ui::vbInformation, kTitle);
        ui->txtFileName->setFocus();
        return false;
    }
    name = BackupFileName(name);
    const QString target = JoinBackupPath(path, name);
    // Copying the database onto itself, or onto the settings that hold its key, would destroy it: refused
    // before the question whether to replace the file.
    const QString refused = ui::RefuseOwnFile(target, ProgramOwnFiles(gDBPath, IniFilePath()));
    if (!refused.isEmpty()) {
        ui::MsgBox(QStringLiteral("备份未成功！") + refused, ui::vbInformation, kTitle);
        ui->txtFileName->setFocus();
        return false;
    }
    if (QFileInfo::exists(target) &&
        ui::MsgBox(
            QStringLiteral("文件") + QDir::toNativeSeparators(target) + QStringLiteral("已存在，是否覆盖？"),
            ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2, kTitle) != ui::vbOK)
        return false;

    DisableForm(this);
    DbJobResult r;
    {
        // Copying a large file takes seconds: done on a thread of its own under the wait window. The copy
        // is read through a connection of its own under a read lock, so the program's connection stays
        // open: another workstation that holds the database ends the backup with its refusal, never the
        // program.
        JobWindow window(QStringLiteral("正在备份数据，请稍候..."));
        const QString path = gDBPath, key = GetDBPassword();
        window.Run([&] { r = BackupDatabase(path, key, target); });
    }
    EnableForm(this);
    // A lock met is told once, in the failure's own words: the backup may run while other workstations
    // use the program, so it asks nobody to leave.
    return ReportDbJob(r, QStringLiteral("备份成功！"), QStringLiteral("备份未成功！"), kTitle);
}

bool frmBak::eventFilter(QObject* watched, QEvent* event) try {
    if (MaintDialogKey(ui->cmdOK, ui->cmdCancel, watched, event, {ui->txtPath, ui->txtFileName})) return true;
    if (event->type() == QEvent::FocusIn && watched == ui->txtFileName) {
        SelectAllText(ui->txtFileName);
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
