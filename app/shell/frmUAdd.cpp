/*
 * A dialog that adds one login account from four boxes: login, name, password and its
 * confirmation. Typing in any box marks the dialog as changed. The save buttons, or F2 and F3,
 * call SaveUser, which checks the boxes and confirms the login is free. It then writes the account
 * with a hashed password and a number from GetMaxID, inside one piece of work when a connection is
 * open. A saved account is announced through eForAdd when IsRaiseEvent is set, and the event
 * filter sends Esc, F2, F3 and Enter from the boxes to the dialog.
 */
#include "shell/frmUAdd.h"

#include <QKeyEvent>
#include <QTimer>
#include <exception>
#include <optional>

#include "ado/Error.h"
#include "core/KeyReferences.h"
#include "core/clsUser.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui_frmUAdd.h"
#include "utils/PasswordHash.h"
#include "utils/clsEncrypt.h"
#include "vbrt/Vb.h"

namespace {
// The widths T_User keeps, and one limit for every password the program takes.
constexpr int kUserIdMax = 10;
constexpr int kNameMax = 20;
constexpr int kPasswordMax = 32;
}  // namespace

frmUAdd::frmUAdd(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmUAdd>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Box(0)->setMaxLength(kUserIdMax);
    Box(1)->setMaxLength(kNameMax);
    for (int i = 0; i < 4; ++i) {
        // Boxes 2 and 3 take passwords: they are capped at kPasswordMax and have the input method
        // turned off. Every box goes through eventFilter and sets changed_ on each edit.
        if (i >= 2) {
            Box(i)->setMaxLength(kPasswordMax);
            Box(i)->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        Box(i)->installEventFilter(this);
        ui::Connect(Box(i), &QLineEdit::textChanged, this, [this] { changed_ = true; });
    }
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] {
        // The dialog stays open when SaveUser refuses, so the user can correct the box it focused.
        if (SaveUser()) accept();
    });
    ui::Connect(ui->cmdSaveNew, &QPushButton::clicked, this, [this] {
        // ClearFields also resets changed_, so saving again at once with the cleared boxes returns
        // true without writing anything.
        if (SaveUser()) {
            ClearFields();
            Box(0)->setFocus();
        }
    });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { reject(); });
}

frmUAdd::~frmUAdd() = default;

// i must be 0 to 3 (0 login, 1 name, 2 password, 3 confirmation); the array is indexed without a
// bounds check.
QLineEdit* frmUAdd::Box(int i) const {
    QLineEdit* boxes[] = {ui->txtUser_0, ui->txtUser_1, ui->txtUser_2, ui->txtUser_3};
    return boxes[i];
}

void frmUAdd::showEvent(QShowEvent* e) try {
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->Frame1, ui::kLightGrey);
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmUAdd::ClearFields() {
    for (int i = 0; i < 4; ++i) Box(i)->clear();
    // Set after clear(), because the textChanged signals that clear() fires set changed_ back to
    // true.
    changed_ = false;
}

bool frmUAdd::UserExists(const QString& userId) {
    clsUser user;
    user.HConnect(gConn.get());
    bool found = false;
    QString err;
    // A failed look-up becomes an ado::Error, so SaveUser's catch reports it like any other
    // database failure instead of treating the login as free.
    if (user.KeyTaken(QStringLiteral("F_UserID"), userId, QString(), found, err) != DB_OK)
        throw ado::Error(ado::hr::Fail, err);
    return found;
}

bool frmUAdd::SaveUser() {
    // When nothing has been typed since the last save or clear, it counts as saved, so Save and
    // close simply closes.
    if (!changed_) return true;
    const QString caption = windowTitle();
    const QString userId = vb::TrimKeyBlanks(Box(0)->text());
    if (userId.isEmpty()) {
        ui::MsgBox(ResText(1650, QStringLiteral("用户名不能为空,请输入！")), ui::vbInformation, caption);
        Box(0)->setFocus();
        return false;
    }
    // The login is the account's key: a tab or line break within it would show as a blank in the users'
    // list and could never be typed at the login again (one at an end is a blank, trimmed above).
    if (vb::HasKeyControl(Box(0)->text())) {
        ui::MsgBox(QStringLiteral("用户名不能含有制表符、换行符等控制字符，请重新输入！"), ui::vbInformation,
                   caption);
        Box(0)->setFocus();
        return false;
    }
    // Both passwords are trimmed before they are compared, so blanks at their ends never make them
    // differ; the trimmed text is what gets hashed.
    const QString password = vb::Trim(Box(2)->text());
    if (password != vb::Trim(Box(3)->text())) {
        ui::MsgBox(ResText(1651, QStringLiteral("确认密码与密码不一样！")), ui::vbInformation, caption);
        Box(3)->setFocus();
        return false;
    }
    const QString name = ui::BoxText(Box(1));
    bool taken = false, noId = false;
    QString msg, err;
    int16_t id = 0;
    // Stays DB_ADDERR unless Add ran, so a taken login or a missing number never reaches the
    // success branch.
    eDB_RESULT r = DB_ADDERR;
    try {
        // The look-up and the write as one piece of work: no other workstation adds a login that looks the
        // same in between. Without a connection the write itself reports the failure.
        std::optional<KeyReferences::Work> work;
        if (gConn && gConn->IsOpen()) work.emplace(*gConn);
        taken = UserExists(userId);
        if (!taken) {
            clsUser user;
            user.HConnect(gConn.get());
            // GetMaxID puts the new account's number in id. On failure msg may hold a reason,
            // which is shown only after the work ends.
            noId = user.GetMaxID(id, msg) != DB_OK;
            if (!noId) {
                QString rightsText = QStringLiteral("N");
                user.FID(id);
                user.FName(name);
                // Only the hash of the password is stored, and an empty password is hashed as
                // well.
                user.FPwd(halvune::HashPassword(password));
                user.FUserID(userId);
                // The rights field holds the encrypted text "N", the value a new account starts
                // from.
                user.FRight(clsEncrypt().EncryptPassword(rightsText));
                r = user.Add(err, 0);
                // Committed only after a successful Add; on any other result the work is left
                // without a commit.
                if (r == DB_ADDOK && work) work->Commit();
            }
        }
    } catch (const std::exception& e) {
        // Database errors carry their own text; any other exception shows what() decoded in the
        // local 8-bit encoding.
        const auto* db = dynamic_cast<const ado::Error*>(&e);
        ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf +
                       (db ? db->Text() : QString::fromLocal8Bit(e.what())),
                   ui::vbExclamation, caption);
        return false;
    }
    // Told only now: the piece of work is over, so no other workstation waits while the user reads.
    if (taken) {
        ui::MsgBox(QStringLiteral("用户名\"%1\"已经存在，请输入其他用户名！").arg(userId), ui::vbInformation,
                   caption);
        Box(0)->setFocus();
        return false;
    }
    if (noId) {
        if (!msg.isEmpty()) ui::MsgBox(msg, ui::vbInformation, caption);
        return false;
    }
    if (r == DB_ADDOK) {
        if (IsRaiseEvent) emit eForAdd(userId, name, id);
        return true;
    }
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
               ResText(4, QStringLiteral("保存提示")));
    // On DB_SQLERR focus moves to the name box; other failures leave focus where it was.
    if (r == DB_SQLERR) Box(1)->setFocus();
    return false;
}

// Esc, F2 and F3 act through the dialog's buttons, so each key runs the same handler as its
// button.
void frmUAdd::keyPressEvent(QKeyEvent* e) try {
    switch (ui::KeyCode(e)) {
        case 27:
            ui::ClickByKey(ui->cmdClose);
            return;
        case 113:  // F2
            ui::ClickByKey(ui->cmdSaveClose);
            return;
        case 114:  // F3
            ui::ClickByKey(ui->cmdSaveNew);
            return;
        default:
            QDialog::keyPressEvent(e);
    }
} catch (...) {
    ui::TellUnhandled();
}

bool frmUAdd::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        // The dialog sees Esc, F2 and F3 before its boxes.
        if (code == 27 || code == 113 || code == 114) {
            keyPressEvent(ke);
            return true;
        }
        // Enter moves on as Tab does, through EnterToTab, and is consumed so neither the box nor
        // the dialog handles it again.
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
