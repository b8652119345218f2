/*
 * Lists the login accounts in a tree and runs actions on the selected one. The tree is filled on
 * the first show, and only for an administrator login. Each node keeps its login, number and name
 * in item data roles; a node whose number could not be read also keeps the stored number and the
 * reason. Every action first calls TreeRead, which re-reads a list whose last read failed. Delete,
 * clear password and rights build a clsUser from the selected node through ExpectSelected, and a
 * refusal from the store leads to Refresh.
 */
#include "shell/frmUser.h"

#include <QStyle>
#include <QTreeWidget>
#include <exception>

#include "core/clsUser.h"
#include "reference/StoredRecord.h"
#include "shell/frmChP.h"
#include "shell/frmRight.h"
#include "shell/frmUAdd.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmUser.h"
#include "utils/PasswordHash.h"
#include "vbrt/Vb.h"

namespace {
// An empty kUnreadRole marks a node whose number was read normally.
constexpr int kKeyRole = Qt::UserRole;       // "K" + user id
constexpr int kTagRole = Qt::UserRole + 1;   // the user id
constexpr int kIdRole = Qt::UserRole + 2;    // the account's number (F_ID)
constexpr int kNameRole = Qt::UserRole + 3;  // the name as read
constexpr int kUnreadRole = Qt::UserRole + 4;  // why the account's number could not be read (else none)
}  // namespace

frmUser::frmUser(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmUser>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::Connect(ui->cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    ui::Connect(ui->cmdDel, &QPushButton::clicked, this, [this] { cmdDelClick(); });
    ui::Connect(ui->cmdRight, &QPushButton::clicked, this, [this] { cmdRightClick(); });
    ui::Connect(ui->cmdClear, &QPushButton::clicked, this, [this] { cmdClearClick(); });
    ui::Connect(ui->cmdChange, &QPushButton::clicked, this, [this] { cmdChangeClick(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { close(); });
    ui::Connect(ui->tvwList, &QTreeWidget::itemDoubleClicked, this, [this] { cmdRightClick(); });
}

frmUser::~frmUser() = default;

void frmUser::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        ui::SetBackColor(this, ui::kLightGrey);
        // For a login that is not an administrator the tree stays empty; only Add then acts
        // without a selected node.
        if (IsAdminName(gUserName)) FillUserTree();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmUser::FillUserTree() {
    clsUser user;
    user.HConnect(gConn.get());
    // An account that cannot be read whole is listed and named: one whose number cannot be read keeps
    // its number as stored, so that it can be deleted and is never taken for the account its emptied
    // number would name; one with another unreadable value gets no node. A read that failed is told, never
    // shown as no accounts.
    QStringList unread;
    // A non-empty failure text from FailedRead means the list could not be read.
    const QString failure = FailedRead([&] {
        QString err;
        // DoSearch with -1; when RowFound is false the loop is skipped and false goes back to
        // FailedRead.
        if (!user.RowFound(user.DoSearch(err, -1))) return false;
        while (!user.ISEOF()) {
            // Every row that could not be read whole is collected for TellUnreadRows, whether or
            // not it gets a node.
            if (!user.RowRead()) unread << user.FUserID() + QStringLiteral("：") + user.RowError();
            // A row whose only unread column is F_ID gets a node with number 0. Its raw stored
            // F_ID and the reason then overwrite kIdRole and kUnreadRole on that node, found as
            // the last top-level item AddUserNode appended.
            if (!user.RowRead() && user.RowUnread() == QStringList{QStringLiteral("F_ID")}) {
                AddUserNode(user.FUserID(), user.FName(), 0);
                QTreeWidgetItem* node = ui->tvwList->topLevelItem(ui->tvwList->topLevelItemCount() - 1);
                node->setData(0, kIdRole, user.HRecordset()->Field(QStringLiteral("F_ID")));
                node->setData(0, kUnreadRole, user.RowError());
            } else if (user.RowRead() && !(gShowAdminUser == 0 && IsAdminName(user.FUserID()))) {
                AddUserNode(user.FUserID(), user.FName(), user.FID());
            }
            // A failed MoveNext ends the loop; the rows listed so far stay, and true is returned.
            if (!user.MoveNext()) break;
        }
        return true;
    });
    treeUnread_ = !failure.isEmpty();
    if (treeUnread_) {
        // Nothing listed in part: the next action reads the whole list again.
        ui->tvwList->clear();
        ShowReadFailure(failure);
        return;
    }
    TellUnreadRows(unread);
}

bool frmUser::TreeRead() {
    if (!treeUnread_) return true;
    // Refresh clears the tree and calls FillUserTree, which sets treeUnread_ again; the result
    // reflects that new value.
    Refresh();
    return !treeUnread_;
}

void frmUser::AddUserNode(const QString& userId, const QString& name, int16_t id) {
    auto* node = new QTreeWidgetItem(ui->tvwList);
    // Shown as "login(name)", or as the login alone when the name is empty.
    node->setText(0, name.isEmpty() ? userId : userId + QStringLiteral("(") + name + QStringLiteral(")"));
    node->setData(0, kKeyRole, QStringLiteral("K") + userId);
    node->setData(0, kTagRole, userId);
    node->setData(0, kIdRole, static_cast<int>(id));
    node->setData(0, kNameRole, name);
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogInfoView));
}

QTreeWidgetItem* frmUser::Selected() const {
    const auto items = ui->tvwList->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QString frmUser::SelectedTag() const {
    QTreeWidgetItem* node = Selected();
    // The login name as stored: one that differs from another only by blanks at its ends is another account.
    return node ? node->data(0, kTagRole).toString() : QString();
}

bool frmUser::SelectedKeyUnread() const {
    QTreeWidgetItem* node = Selected();
    // A node read normally returns false without a message; for an unread one the user is told,
    // and true stops the action.
    if (!node || node->data(0, kUnreadRole).toString().isEmpty()) return false;
    stored::TellUnreadKey(QStringLiteral("编号"), vb::Text(node->data(0, kIdRole)),
                          node->data(0, kUnreadRole).toString(), windowTitle());
    return true;
}

void frmUser::ExpectSelected(clsUser& user) const {
    // Requires a selected node, because node is dereferenced without a check. A normally read
    // number is passed as int16_t; an unread one goes to KeyAsStored as the raw stored value.
    QTreeWidgetItem* node = Selected();
    if (node->data(0, kUnreadRole).toString().isEmpty())
        user.FID(static_cast<int16_t>(node->data(0, kIdRole).toInt()));
    else
        user.KeyAsStored(QStringLiteral("F_ID"), node->data(0, kIdRole));
    user.FUserID(SelectedTag());
    user.ExpectShown({QStringLiteral("F_UserID"), QStringLiteral("F_Name")},
                     {SelectedTag(), node->data(0, kNameRole).toString()});
}

void frmUser::Refresh() {
    ui->tvwList->clear();
    FillUserTree();
}

void frmUser::cmdAddClick() {
    if (!TreeRead()) return;
    // The add dialog deletes itself on close; eFRMUADD is a QPointer, so it becomes null at that
    // point.
    eFRMUADD = new frmUAdd(this);
    eFRMUADD->setAttribute(Qt::WA_DeleteOnClose);
    // Each saved account arrives through eForAdd and is appended without a re-read, so Save and
    // new can add several accounts in one visit.
    eFRMUADD->IsRaiseEvent = true;
    ui::Connect(
        eFRMUADD, &frmUAdd::eForAdd, this,
        [this](const QString& userId, const QString& name, int id) { eFRMUADD_eForAdd(userId, name, id); });
    eFRMUADD->exec();
}

void frmUser::eFRMUADD_eForAdd(const QString& userId, const QString& name, int id) {
    AddUserNode(userId, name, static_cast<int16_t>(id));
}

void frmUser::cmdChangeClick() {
    // Changing a password needs a readable number, so a node with an unread F_ID is refused here.
    if (!TreeRead() || !Selected() || SelectedKeyUnread()) return;
    frmChP dialog(this);
    dialog.ChangeUserID = SelectedTag();
    dialog.exec();
}

void frmUser::cmdClearClick() {
    if (!TreeRead()) return;
    QTreeWidgetItem* node = Selected();
    if (!node || SelectedKeyUnread()) return;
    if (ui::MsgBox(ResText(1600, QStringLiteral("您真的要撤消用户")) + node->text(0) +
                       ResText(1601, QStringLiteral("的密码吗?")),
                   ui::vbYesNo | ui::vbQuestion, ResText(1602, QStringLiteral("撤消提示"))) != ui::vbYes)
        return;
    QString err;
    eDB_RESULT result = DB_UPDERR;
    try {
        clsUser user;
        user.HConnect(gConn.get());
        ExpectSelected(user);
        // A cleared password is the empty one.
        user.FPwd(halvune::HashPassword(QString()));
        result = user.Update(err, USER_UPDATEPWD);
        // Success returns quietly; the tree shows no password, so nothing in it changes.
        if (result == DB_UPDOK) return;
    } catch (const std::exception& e) {
        err += QString::fromLocal8Bit(e.what());
    }
    // TellRefused reports a refusal and may set reload. On DB_UPDCHANGED the tree is re-read only
    // when reload is set; on any other refusal it is always re-read.
    if (bool reload = false; stored::TellRefused(result, ResText(1602, QStringLiteral("撤消提示")), reload)) {
        if (result != DB_UPDCHANGED || reload) Refresh();
        return;
    }
    ui::MsgBox(ResText(1603, QStringLiteral("撤消密码未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
               windowTitle());
}

void frmUser::cmdDelClick() {
    if (!TreeRead()) return;
    QTreeWidgetItem* node = Selected();
    // SelectedKeyUnread is not checked, so a node with an unread number can still be deleted by
    // its stored number.
    if (!node) return;
    if (ui::MsgBox(ResText(1604, QStringLiteral("您真的要删除用户")) + node->text(0) +
                       ResText(1605, QStringLiteral("吗?")),
                   ui::vbYesNo | ui::vbQuestion, ResText(32, QStringLiteral("删除提示"))) != ui::vbYes)
        return;
    const QString tag = SelectedTag();
    // The account logged in under gUserName cannot be deleted; the login is compared exactly as
    // stored.
    if (tag == gUserName) {
        ui::MsgBox(ResText(1606, QStringLiteral("不能删除正在登录的用户！")), ui::vbInformation,
                   windowTitle());
        return;
    }
    QString err;
    eDB_RESULT result = DB_DELERR;
    try {
        clsUser user;
        user.HConnect(gConn.get());
        ExpectSelected(user);
        result = user.Delete(err, USER_BYUSERID);
        if (result == DB_DELOK) {
            // Deleting the item also removes it from the tree; node is not used afterwards.
            delete node;
            // The tree highlights the next account in the deleted one's place; nobody chose it.
            ui->tvwList->clearSelection();
            ui->tvwList->setCurrentItem(nullptr);
            return;
        }
    } catch (const std::exception& e) {
        err += QString::fromLocal8Bit(e.what());
    }
    // Unlike clearing a password, every refusal here re-reads the tree, whatever reload says.
    if (bool reload = false; stored::TellRefused(result, ResText(32, QStringLiteral("删除提示")), reload)) {
        Refresh();
        return;
    }
    ui::MsgBox(ResText(1607, QStringLiteral("删除未成功")) + gDoubleCrLf + err, ui::vbExclamation,
               windowTitle());
}

void frmUser::cmdRightClick() {
    if (!TreeRead()) return;
    QTreeWidgetItem* node = Selected();
    if (!node || SelectedKeyUnread()) return;
    frmRight dialog(this);
    dialog.UserID = SelectedTag();
    // SelectedKeyUnread above ensures this is a number that was read, not a raw stored value.
    dialog.UserNumber = static_cast<int16_t>(node->data(0, kIdRole).toInt());
    // The rights shown are the stored account's; an account deleted meanwhile opens nothing.
    if (!dialog.ReadStored()) {
        Refresh();
        return;
    }
    dialog.exec();
}
