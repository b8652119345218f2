#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QTreeWidgetItem;
class clsUser;
class frmUAdd;

namespace Ui {
class frmUser;
}

// The login accounts as a one-level tree: add, delete, clear or change a password, set rights. Each node
// keeps the account's number as the tree read it: a deletion, a cleared password or the rights act only on
// that account while it stands as the tree shows it.
class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);
    ~frmUser() override;

    void FillUserTree();
    void AddUserNode(const QString& userId, const QString& name, int16_t id);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* Selected() const;
    QString SelectedTag() const;
    // Whether the selected account's number could not be read; the user is told that it can only be
    // deleted.
    bool SelectedKeyUnread() const;
    // The selected node's account, with the login name and name the tree shows of it as the row expected.
    void ExpectSelected(clsUser& user) const;
    // The tree again from what is stored (after a refusal: the account changed or went meanwhile).
    void Refresh();
    // Reads the tree again when its last read failed (given up under another workstation's lock): every
    // action starts from the whole list. True when it is read.
    bool TreeRead();
    void cmdAddClick();
    void cmdDelClick();
    void cmdRightClick();
    void cmdClearClick();
    void cmdChangeClick();
    void eFRMUADD_eForAdd(const QString& userId, const QString& name, int id);

    std::unique_ptr<Ui::frmUser> ui;
    QPointer<frmUAdd> eFRMUADD;
    bool loaded_ = false;
    bool treeUnread_ = false;  // the last FillUserTree could not read the accounts
};
