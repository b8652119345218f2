#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class QTreeWidgetItem;
class frmUAdd;

namespace Ui {
class frmUser;
}

// The login accounts as a one-level tree: add, delete, clear or change a password, set rights.
class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);
    ~frmUser() override;

    void FillUserTree();
    void AddUserNode(const QString& userId, const QString& name);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* Selected() const;
    QString SelectedTag() const;
    void cmdAddClick();
    void cmdDelClick();
    void cmdRightClick();
    void cmdClearClick();
    void cmdChangeClick();
    void eFRMUADD_eForAdd(const QString& userId, const QString& name);

    std::unique_ptr<Ui::frmUser> ui;
    QPointer<frmUAdd> eFRMUADD;
    bool loaded_ = false;
};
