#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;

namespace Ui {
class frmChP;
}

// Changes one account's password: the old one once, the new one twice.
class frmChP : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChangeUserID MEMBER ChangeUserID)
public:
    explicit frmChP(QWidget* parent = nullptr);
    ~frmChP() override;

    // The account whose password changes; empty means the logged-in user.
    QString ChangeUserID;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOKClick();
    QLineEdit* Pwd(int i) const;
    std::unique_ptr<Ui::frmChP> ui;
};
