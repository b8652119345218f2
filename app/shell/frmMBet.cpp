/*
 * Asks before repairing and compacting the database, then runs the job behind a wait window.
 * DoRepair refuses while another database operation runs, disables the dialog and closes and drops
 * the shared connection if one is open. It then runs CompactDatabase on the wait window with the
 * database path, its password and the Data folder under the application path. The outcome, with
 * the backup path when one was made, goes to FinishClosingJob.
 */
#include "shell/frmMBet.h"

#include <QDir>
#include <QStyle>

#include "shell/DbOperation.h"
#include "shell/JobWindow.h"
#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modMaint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmMBet.h"

namespace {
const QString kTitle = QStringLiteral("数据修复与压缩");
}  // namespace

// InitMaintDialog receives the picture and both buttons before they are connected here.
frmMBet::frmMBet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMBet>()) {
    ui->setupUi(this);
    InitMaintDialog(this, ui->imgPic, QStyle::SP_DriveHDIcon, ui->cmdOK, ui->cmdCancel);
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    // Cancel only rejects; the database is not touched.
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog filters its own events, so its keys reach MaintDialogKey in eventFilter.
    installEventFilter(this);
}

frmMBet::~frmMBet() = default;

void frmMBet::cmdOKClick() {
    if (ui::MsgBox(QStringLiteral("您确定要执行数据修复与压缩？"), ui::vbOKCancel | ui::vbQuestion, kTitle) !=
        ui::vbOK)
        return;
    DoRepair();
}

// Returns false at once, with nothing closed, when another operation runs; otherwise returns what
// FinishClosingJob returns.
bool frmMBet::DoRepair() {
    if (RefuseWhileOperationRuns(kTitle)) return false;
    DisableForm(this);
    bool closedHere = false;
    DbJobResult r;
    {
        JobWindow window(QStringLiteral("正在修复和压缩数据，请稍候..."));
        if (gConn && gConn->IsOpen()) {
            gConn->Close();
            gConn.reset();
            // closedHere records that a connection was open before, which decides below whether a
            // failed run reopens it.
            closedHere = true;
        }
        // The copy taken before compacting is kept where the backup dialog puts backups.
        const QString path = gDBPath, key = GetDBPassword();
        const QString backups = QDir(AppPath()).filePath(QStringLiteral("Data"));
        window.Run([&] { r = CompactDatabase(path, key, backups, window.Steps()); });
    }
    // FinishClosingJob's last argument is false only when the compaction failed and no connection
    // had been open before.
    QString done = QStringLiteral("数据修复与压缩成功！");
    // A run that made no copy leaves backupPath empty and the success text without the path line.
    if (!r.backupPath.isEmpty())
        done +=
            gDoubleCrLf + QStringLiteral("修复前的数据已备份到：") + QDir::toNativeSeparators(r.backupPath);
    // After a failed compaction the database is still in place: what was closed here is opened again.
    return FinishClosingJob(this, r, done, QStringLiteral("数据修复与压缩未成功！"), kTitle,
                            r.ok || closedHere);
}

bool frmMBet::eventFilter(QObject* watched, QEvent* event) try {
    // An event MaintDialogKey reports as handled is consumed here; any exception is reported
    // through TellUnhandled, whose result is returned.
    if (MaintDialogKey(ui->cmdOK, ui->cmdCancel, watched, event, {})) return true;
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
