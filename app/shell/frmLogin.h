#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui {
class frmLogin;
}

// The login dialog: a user id from the list and a password, checked against T_User. The caller sets
// IsFirstLogin, shows it modally and reads IsLoginOK, LoginName and LoginRight afterwards.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    bool IsFirstLogin = false;  // true at start-up; a re-login is titled differently
    bool IsLoginOK = false;
    QString LoginName;
    int16_t LoginUserNo = 0;
    int32_t LoginRight = 0;

    // Lists every user id in ascending order and selects the first. A read that failed is told, and the list
    // says it was not read; it is read again when the user opens it or presses 登录.
    void FillUserCombo();
    // True when UserID exists and Password is its password; UserNo and Right receive the user's F_ID and
    // right mask. False also when the account could not be read at all (the login then tells why).
    bool CheckUser(const QString& UserID, const QString& Password, int16_t& UserNo, int32_t& Right);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void cmdLoginClick();
    void cmdCancelClick();
    // Reads the list again when it could not be read; true when it is read now.
    bool ListRead();
    std::unique_ptr<Ui::frmLogin> ui;
    bool loaded_ = false;
    bool listUnread_ = false;    // the last FillUserCombo could not read the accounts
    bool rightsUnread_ = false;  // the last account CheckUser found holds rights that cannot be read
    QString readFailure_;  // why the last CheckUser could not read the account; empty when it could
};
