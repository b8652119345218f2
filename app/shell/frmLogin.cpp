#include "shell/frmLogin.h"

#include <QKeyEvent>
#include <QTimer>
#include <exception>

#include "core/clsUser.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmLogin.h"
#include "utils/PasswordHash.h"
#include "vbrt/Vb.h"

namespace {
// One limit for every password the program takes.
constexpr int kPasswordMax = 32;
}  // namespace

frmLogin::frmLogin(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmLogin>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->txtPassword->setEchoMode(QLineEdit::Password);
    ui->txtPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->txtPassword->setMaxLength(kPasswordMax);
    ui->txtUserName->hide();
    ui::Connect(ui->cmdLogin, &QPushButton::clicked, this, [this] { cmdLoginClick(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    for (QWidget* w : {static_cast<QWidget*>(ui->cboUser), static_cast<QWidget*>(ui->txtPassword),
                       static_cast<QWidget*>(ui->txtUserName)})
        w->installEventFilter(this);
}

frmLogin::~frmLogin() = default;

void frmLogin::showEvent(QShowEvent* e) try {
    if (!loaded_) Load();
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmLogin::Load() {
    loaded_ = true;
    ui::SetBackColor(this, ui::kLightGrey);
    setWindowTitle(IsFirstLogin ? ResText(1550, QStringLiteral("登录"))
                                : ResText(1551, QStringLiteral("注销")));
    FillUserCombo();
    if (ui->cboUser->count() > 0) ui->txtPassword->setFocus();
}

void frmLogin::FillUserCombo() {
    ui->cboUser->clear();
    clsUser user;
    user.HConnect(gConn.get());
    // Only the login names are listed, which every row gives as stored: an account another column of which
    // cannot be read is still listed (and refused at login), and so are those after it. A read that failed
    // is told, never shown as a database without accounts.
    const QString failure = FailedRead([&] {
        QString err;
        if (!user.RowFound(user.DoSearch(err, -1))) return false;
        while (!user.ISEOF()) {
            ui->cboUser->addItem(user.FUserID());
            if (!user.MoveNext()) break;
        }
        return true;
    });
    listUnread_ = !failure.isEmpty();
    // An empty list that was not read says so, never looks like a database without accounts.
    ui->cboUser->setPlaceholderText(listUnread_ ? QStringLiteral("用户列表未能读取，按[登录]重新读取")
                                                : QString());
    if (listUnread_) {
        ui->cboUser->clear();
        ShowReadFailure(failure);
        return;
    }
    if (ui->cboUser->count() > 0) ui->cboUser->setCurrentIndex(0);
}

bool frmLogin::ListRead() {
    if (!listUnread_) return true;
    FillUserCombo();
    if (listUnread_) return false;
    // The user chooses from the list now read: nobody is logged in as the first account unasked.
    (ui->cboUser->count() > 0 ? static_cast<QWidget*>(ui->txtPassword) : ui->cboUser)->setFocus();
    return true;
}

bool frmLogin::CheckUser(const QString& UserID, const QString& Password, int16_t& UserNo, int32_t& Right) {
    readFailure_.clear();
    clsUser user;
    user.HConnect(gConn.get());
    user.FUserID(UserID);
    eDB_RESULT found = DB_SELERR;
    // A read that failed (another workstation's lock, a replaced file) is no wrong password: it is kept for
    // the caller to tell.
    readFailure_ = FailedRead([&] {
        QString err;
        found = user.DoSearch(err, USER_BYUSERID);
        return user.RowFound(found);
    });
    if (!readFailure_.isEmpty()) return false;
    try {
        // A row that cannot be read whole is refused like a wrong password (the reader has noted why on the
        // connection): none of its columns is taken, so no other account's number or rights either.
        if (found != DB_SELOK) return false;
        UserNo = user.FID();
        Right = DecodeRightMask(user.FRight());
        rightsUnread_ = !RightMaskReadable(user.FRight());
        // A stored text that is no hash of ours never matches.
        return halvune::VerifyPassword(Password, user.FPwd());
    } catch (const std::exception&) {
        return false;
    }
}

void frmLogin::cmdLoginClick() {
    try {
        // A list given up under another workstation's lock is read again first; the user then chooses.
        if (listUnread_) {
            ListRead();
            return;
        }
        // A name chosen from the list is the account listed, blanks at its ends and all; a typed one is
        // taken trimmed (and if no account is so called, the login fails as a wrong password does).
        const QString shown = ui->cboUser->currentText();
        const QString userId = ui->cboUser->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0
                                   ? shown
                                   : vb::Trim(shown);
        const QString password = vb::Trim(ui->txtPassword->text());
        if (vb::Trim(userId).isEmpty()) {
            ui::MsgBox(ResText(1552, QStringLiteral("请输入用户名!")), ui::vbInformation, windowTitle());
            ui->cboUser->setFocus();
            return;
        }
        gShowAdminUser = 0;
        int32_t right = 0;
        if (CheckUser(userId, password, LoginUserNo, right)) {
            // Rights that cannot be read give none: said, so that nobody takes the disabled menus for a
            // fault of the program.
            if (rightsUnread_ && !IsAdminName(userId))
                ui::MsgBox(QStringLiteral("用户“%1”的权限数据无法读取（F_Right），本次登录没有任何权限。")
                                   .arg(userId) +
                               gDoubleCrLf + QStringLiteral("请管理员重新为该用户设置权限。"),
                           ui::vbExclamation, windowTitle());
            LoginName = userId;
            IsLoginOK = true;
            LoginRight = right;
            accept();
            ui::DoEvents();
            return;
        }
        if (!readFailure_.isEmpty()) {
            ShowReadFailure(readFailure_);
            return;
        }
        ui::MsgBox(ResText(1558, QStringLiteral("密码有误，请输入正确的密码！")), ui::vbExclamation,
                   windowTitle());
        ui->txtPassword->setFocus();
    } catch (const std::exception& e) {
        ui::MsgBox(windowTitle() + ResText(1555, QStringLiteral("出错！")) + QString::fromLocal8Bit(e.what()),
                   ui::vbInformation, windowTitle());
    }
}

void frmLogin::cmdCancelClick() {
    IsLoginOK = false;
    reject();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) try {
    // Opening a list that could not be read reads it first; one that still cannot be read does not open.
    if (watched == ui->cboUser && listUnread_) {
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool opens = event->type() == QEvent::MouseButtonPress ||
                           (key && (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
                                    ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                                     (key->modifiers() & Qt::AltModifier))));
        if (opens && !ListRead()) return true;
    }
    if (event->type() == QEvent::KeyPress) {
        int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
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
