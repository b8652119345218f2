#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;

namespace Ui {
class frmUAdd;
}

// Adds login accounts: user id, name and password (twice). A new account has no rights.
class frmUAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmUAdd(QWidget* parent = nullptr);
    ~frmUAdd() override;

    bool IsRaiseEvent = false;  // announce each added account through eForAdd

    // Checks the boxes and adds the account; true when nothing needed saving or the account was added.
    bool SaveUser();
    void ClearFields();

signals:
    // The new account's login name, name and number.
    void eForAdd(const QString& userId, const QString& name, int id);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Box(int i) const;
    // Whether an account's login looks the same as userId in every list (clsTableRecord::KeyTaken): a login
    // stored with a blank at an end counts. Throws ado::Error when the look-up fails.
    bool UserExists(const QString& userId);
    std::unique_ptr<Ui::frmUAdd> ui;
    bool changed_ = false;
};
