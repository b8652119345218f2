/*
 * A dialog that changes one account's password. cmdOKClick first checks that the new password and
 * its confirmation match. It then looks the account up by ID through clsUser on gConn and checks
 * the old password against the stored hash. Only then does it store a hash of the new one. Every
 * failure (mismatch, unknown account, unreadable row, wrong old password, refused update or thrown
 * error) is told in a message box and leaves the dialog open; only a successful update accepts it.
 */
#include "shell/frmChP.h"

#include <QKeyEvent>
#include <QTimer>
#include <exception>

#include "ado/Error.h"
#include "core/clsUser.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmChP.h"
#include "utils/PasswordHash.h"
#include "vbrt/Vb.h"

namespace {
// One limit for every password the program takes.
constexpr int kPasswordMax = 32;
}  // namespace

frmChP::frmChP(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmChP>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Pwd(0), Pwd(1) and Pwd(2) are the old password, the new one and its confirmation. Each gets
    // the shared length limit, has input methods turned off, and reports its keys and focus
    // changes to this dialog's filter.
    for (int i = 0; i < 3; ++i) {
        Pwd(i)->setMaxLength(kPasswordMax);
        Pwd(i)->setAttribute(Qt::WA_InputMethodEnabled, false);
        Pwd(i)->installEventFilter(this);
    }
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

frmChP::~frmChP() = default;

// i must be 0, 1 or 2: the index goes straight into the three-element array with no check.
QLineEdit* frmChP::Pwd(int i) const {
    QLineEdit* boxes[] = {ui->txtPwd_0, ui->txtPwd_1, ui->txtPwd_2};
    return boxes[i];
}

void frmChP::showEvent(QShowEvent* e) try {
    ui::SetBackColor(this, ui::kLightGrey);
    // Worked out on every showing, so a ChangeUserID set before show() is what the label displays.
    ui->lblMan->setText(ChangeUserID.isEmpty() ? gUserName : ChangeUserID);
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmChP::cmdOKClick() {
    const QString caption = windowTitle();
    const QString newPwd = vb::Trim(Pwd(1)->text());
    // Both entries are compared after trimming, so "abc " and " abc" count as equal; the trimmed
    // text is what gets hashed.
    if (newPwd != vb::Trim(Pwd(2)->text())) {
        ui::MsgBox(ResText(1652, QStringLiteral("确认新口令与新口令不相同！")), ui::vbExclamation, caption);
        Pwd(1)->setFocus();
        return;
    }
    QString detail;
    try {
        // The account as stored (the one chosen, or the one logged in), not its name as the label shows it.
        const QString userId = ChangeUserID.isEmpty() ? gUserName : ChangeUserID;
        clsUser user;
        user.HConnect(gConn.get());
        user.FUserID(userId);
        QString err;
        // An empty result means no such account. Any other result that is not DB_SELOK is handled
        // by the next branch.
        const eDB_RESULT found = user.DoSearch(err, USER_BYUSERID);
        if (found == DB_SELEMPTY) {
            ui::MsgBox(ResText(1653, QStringLiteral("不合法的用户名！")), ui::vbExclamation, caption);
            return;
        }
        // A stored row that cannot be read whole is no unknown user: tell it, and compare nothing with it.
        if (found != DB_SELOK) {
            // The row's own error is preferred; the search's err text is shown only when the row
            // gives none.
            ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf +
                           (user.RowError().isEmpty() ? err : user.RowError()),
                       ui::vbExclamation, caption);
            return;
        }
        // The old password is trimmed the same way as the new ones and checked against the stored
        // hash; no plain text is compared.
        if (!halvune::VerifyPassword(vb::Trim(Pwd(0)->text()), user.FPwd())) {
            ui::MsgBox(ResText(1655, QStringLiteral("请输入正确的旧口令！")), ui::vbInformation, caption);
            return;
        }
        // The key is set again before the update, so the row updated is keyed by the same userId
        // that was searched.
        user.FUserID(userId);
        user.FPwd(halvune::HashPassword(newPwd));
        err.clear();
        // Only DB_UPDOK closes the dialog; any other result falls through and err becomes the
        // detail shown below.
        if (user.Update(err, USER_UPDATEPWD) == DB_UPDOK) {
            ui::MsgBox(ResText(1656, QStringLiteral("修改口令成功！")), ui::vbInformation, caption);
            accept();
            return;
        }
        detail = err;
    } catch (const ado::Error& e) {
        // An error that carries its own wording is shown as it is; otherwise a blank and the error
        // number follow the description.
        detail = e.InOwnWords() ? e.Description : e.Description + QStringLiteral(" ") + QString::number(e.Number);
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    }
    // Reached after a refused update or a caught exception: the failure line, a blank line, then
    // the detail.
    ui::MsgBox(ResText(1654, QStringLiteral("修改口令未成功！")) + gDoubleCrLf + detail, ui::vbExclamation,
               caption);
}

bool frmChP::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
        // Enter moves focus on through EnterToTab and is consumed here, so the dialog does not
        // also act on it.
        if (code == 13) {
            EnterToTab(code);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
