/*
 * Main window of the program, whose menus, toolbar and rights all come from one table of items.
 * Each item names its top menu, its kind and, for a window, the class the forms registry opens,
 * its placement, modality, the members to set and the bit of the right that governs it. Actions
 * are kept by item name and toolbar buttons by key. ApplyUserRight fills rightOn_ from gUserRight
 * or the admin name, and UpdateActionStates enables the actions, each button following the menu
 * item it runs. Every command passes through RunMenuCommand, which checks the rights again before
 * it logs in anew, exits or opens a window.
 */
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <exception>

#include "ado/Error.h"
#include "core/mdlConst.h"
#include "shell/DbOperation.h"
#include "shell/frmLogin.h"
#include "shell/modForms.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmMain.h"

namespace {

// QPointer turns null once the window is destroyed, so MainWindow then returns null, not a
// dangling pointer.
QPointer<frmMain> gMain;

// The work area, in twips from the screen's top-left corner.
constexpr int kAreaLeft = 0;
// At 15 twips to a pixel the area starts about 73 pixels down and is 800 by 502 pixels.
constexpr int kAreaTop = 1100;
constexpr int kAreaWidth = 12000;
constexpr int kAreaHeight = 7530;

// Negative values are no bit: ApplyUserRight and EnableAllMenus skip them, so a kNoRight item
// keeps the true set in BuildMenus and stays usable whenever its window is registered.
constexpr int kNoRight = -1;
constexpr int kAdminOnly = -2;

const QString kNotBuilt = QStringLiteral("该窗口尚未提供");

// name becomes the menu's object name and is the key that each item's menu field refers to.
struct TopMenu {
    const char* name;
    const char* caption;
};
// The order here is the order on the menu bar.
const TopMenu kTopMenus[] = {
    {"mnuFile", "文件(&F)"},    {"mnuInfo", "基本资料(&B)"}, {"mnuKQJ", "考勤机管理"},
    {"mnuApp", "考勤应用(&A)"}, {"mnuShua", "刷卡管理(&K)"}, {"mnuTJ", "考勤统计(&T)"},
    {"mnuSys", "系统管理(&S)"},
};

// An entry with a null key is a separator on the toolbar.
struct Button {
    const char* key;
    const char* tip;
    const char* menu;   // the menu item whose command it runs; "" for a separator before it
    const char* glyph;  // the character its picture shows
    uint32_t colour;
};
// BTN_JBAN runs the overtime register's command like its menu item.
const Button kButtons[] = {
    {"BTN_SKAO", "提取刷卡记录", "mnuShuaCaiJi", "采", 0x2E7D32},
    {"BTN_SHOU", "手工输入刷卡记录", "mnuShuaShou", "手", 0x2E7D32},
    {"BTN_SHUA", "查阅刷卡记录", "mnuShuaZC", "刷", 0x2E7D32},
    {nullptr, nullptr, nullptr, nullptr, 0},
    {"BTN_WQIN", "外勤登记", "mnuAppWQ", "外", 0x1565C0},
    {"BTN_CCHAI", "出差登记", "mnuAppCC", "差", 0x1565C0},
    {"BTN_JBAN", "加班登记", "mnuAppJB", "加", 0x1565C0},
    {"BTN_XJIA", "休假登记", "mnuAppXJ", "休", 0x1565C0},
    {"BTN_BJIA", "病假登记", "mnuAppBJ", "病", 0x1565C0},
    {"BTN_SJIA", "事假登记", "mnuAppSJ", "事", 0x1565C0},
    {nullptr, nullptr, nullptr, nullptr, 0},
    {"BTN_CALLIST", "计算和生成考勤明细表", "mmuTJCalLi", "算", 0xEF6C00},
    {"BTN_KQLIST", "考勤明细表", "mnuTJList", "明", 0xEF6C00},
    {"BTN_CALSUM", "计算和生成月统计报表", "mnuTJCalMonth", "统", 0xEF6C00},
    {"BTN_MTJLIST", "月统计报表", "mnuTJMonth", "月", 0xEF6C00},
    {nullptr, nullptr, nullptr, nullptr, 0},
    {"BTN_CLOSE", "退出系统", "mnuFExit", "退", 0xC62828},
};

}  // namespace

// right is a bit index into gUserRight: right 2 is tested with the mask 4.
struct frmMain::Item {
    enum Kind { Separator, Login, Exit, Window };
    QString menu;
    QString name;
    QString caption;
    Kind kind = Window;
    QString window;         // window class the command opens
    bool workArea = false;  // placed by SetAFormSize first
    bool modal = false;
    QVariantMap members;   // public members set before the show
    int right = kNoRight;  // bit of the governing right
};

// Items of one menu are added to it in the order listed here, so this list is also the order
// within each menu.
std::vector<frmMain::Item> frmMain::MenuTable() {
    using K = Item::Kind;
    auto sep = [](const char* menu, const char* name) {
        Item i;
        i.menu = QString::fromUtf8(menu);
        i.name = QString::fromUtf8(name);
        i.caption = QStringLiteral("-");
        i.kind = K::Separator;
        return i;
    };
    auto cmd = [](const char* menu, const char* name, const char* caption, K kind) {
        Item i;
        i.menu = QString::fromUtf8(menu);
        i.name = QString::fromUtf8(name);
        i.caption = QString::fromUtf8(caption);
        i.kind = kind;
        return i;
    };
    // A window target: placed on the work area or at its own position, modal or not, with its members.
    auto win = [](const char* menu, const char* name, const char* caption, const char* window, bool workArea,
                  bool modal, int right, QVariantMap members = {}) {
        Item i;
        i.menu = QString::fromUtf8(menu);
        i.name = QString::fromUtf8(name);
        i.caption = QString::fromUtf8(caption);
        i.window = QString::fromUtf8(window);
        i.workArea = workArea;
        i.modal = modal;
        i.right = right;
        i.members = std::move(members);
        return i;
    };
    // Named flags make each win call read as its placement and modality.
    constexpr bool Area = true, Own = false, Modal = true, Modeless = false;
    // frmIList serves several items, told apart by TableIndex (2 for departments, 3 for rota
    // combinations, 1 for shift types).
    auto itemList = [](int table) {
        return QVariantMap{{QStringLiteral("IsEditMode"), true}, {QStringLiteral("TableIndex"), table}};
    };
    // frmJiaQi serves four items, told apart by the LeaveKind member it receives.
    auto leave = [](int kind) { return QVariantMap{{QStringLiteral("LeaveKind"), kind}}; };

    return {
        cmd("mnuFile", "mnuFLogin", "登录(&L)...", K::Login),
        sep("mnuFile", "mnuFN1"),
        win("mnuFile", "mnuFInfo", "公司信息(&C)...", "frmOpt", Own, Modal, 0),
        sep("mnuFile", "mnuFN2"),
        cmd("mnuFile", "mnuFExit", "退出(&X)", K::Exit),

        win("mnuInfo", "mnuInfoDept", "科室部门设置(&D)...", "frmIList", Own, Modal, 1, itemList(2)),
        win("mnuInfo", "mnuInfoEmp", "员工资料管理(&E)...", "frmEmp", Area, Modal, 1),
        sep("mnuInfo", "mnuInfoN1"),
        win("mnuInfo", "mnuInfoRostCode", "轮值组合设置(&T)...", "frmIList", Own, Modal, kNoRight,
            itemList(3)),
        win("mnuInfo", "mnuInfoBCType", "班次类型(&B)...", "frmIList", Own, Modal, 2, itemList(1)),
        win("mnuInfo", "mnuInfoShift", "班次设置(&S)...", "frmShf", Area, Modal, 2),
        sep("mnuInfo", "mnuInfoN2"),
        win("mnuInfo", "mnuInfoHoliday", "全年假期设置(&H)...", "frmHol", Area, Modal, 2),

        win("mnuKQJ", "mnuKQJSum", "考勤机综合管理(&P)...", "frmKQJ", Area, Modal, 3),
        sep("mnuKQJ", "mnuKQN2"),
        win("mnuKQJ", "mnuKQSetRecord", "考勤机记录总数设置...", "frmSetRecordCount", Own, Modeless, 4),
        sep("mnuKQJ", "mnuKQN3"),
        win("mnuKQJ", "mnuKQLog", "日志管理...", "frmLog", Area, Modeless, kNoRight),

        win("mnuApp", "mnuAppPSet", "排班管理(&P)...", "frmRostB", Area, Modeless, 5),
        win("mnuApp", "mnuAppPBSet", "排班计划(&L)...", "frmPlan", Area, Modeless, 6),
        win("mnuApp", "mnuAppPlan", "按部门排班(&D)...", "frmPDept", Own, Modal, 6),
        sep("mnuApp", "mnuAppN1"),
        win("mnuApp", "mnuAppCC", "出差登记(&C)...", "frmJiaQi", Area, Modeless, 7, leave(QK_CC)),
        win("mnuApp", "mnuAppWQ", "外勤登记(&W)...", "frmWQin", Area, Modeless, 8),
        win("mnuApp", "mnuAppJB", "加班登记(&J)...", "frmJBan", Area, Modeless, 9),
        sep("mnuApp", "mnuAppN2"),
        win("mnuApp", "mnuAppXJ", "休假登记(&X)...", "frmJiaQi", Area, Modeless, 10, leave(QK_XJ)),
        win("mnuApp", "mnuAppBJ", "病假登记(&B)...", "frmJiaQi", Area, Modeless, 10, leave(QK_BJ)),
        win("mnuApp", "mnuAppSJ", "事假登记(&S)...", "frmJiaQi", Area, Modeless, 10, leave(QK_SJ)),

        win("mnuShua", "mnuShuaCaiJi", "采集刷卡记录(&C)...", "frmSKao", Own, Modeless, 11),
        win("mnuShua", "mnuShuaShou", "手工输入刷卡记录(&S)...", "frmShou", Own, Modal, 12),
        sep("mnuShua", "mnuShuaN1"),
        win("mnuShua", "mnuShuaZC", "正常刷卡记录(&Z)...", "frmShua", Area, Modeless, 11),
        win("mnuShua", "mnuShuaYC", "异常刷卡记录(&Y)...", "frmLost", Area, Modeless, 13),

        win("mnuTJ", "mmuTJCalLi", "生成考勤明细数据(&S)...", "frmCalLi", Own, Modeless, 14),
        win("mnuTJ", "mnuTJList", "考勤明细报表(&L)...", "frmKQ", Area, Modeless, 14),
        sep("mnuTJ", "mnuTJN1"),
        win("mnuTJ", "mnuTJCalMonth", "生成月统计数据(&M)...", "frmCalSu", Own, Modeless, 15),
        win("mnuTJ", "mnuTJMonth", "月统计报表(&R)...", "frmMTJ", Area, Modeless, 15),
        sep("mnuTJ", "mnuTJN2"),
        win("mnuTJ", "mnuTJMake", "制作个人考勤卡...", "frmMCard", Area, Modeless, kNoRight),

        win("mnuSys", "mnuSChg", "修改口令...", "frmChP", Own, Modal, 17,
            QVariantMap{{QStringLiteral("ChangeUserID"), QString()}}),
        win("mnuSys", "mnuSRight", "权限管理...", "frmUser", Own, Modal, kAdminOnly),
        sep("mnuSys", "mnuSN1"),
        win("mnuSys", "mnuSBak", "数据库备份...", "frmBak", Own, Modal, 17),
        win("mnuSys", "mnuSRestore", "数据库恢复...", "frmResto", Own, Modal, 17),
        win("mnuSys", "mnuSClear", "清除数据...", "frmClear", Own, Modal, 17),
        win("mnuSys", "mnuSRepair", "修复和压缩数据...", "frmMBet", Own, Modal, 17),
    };
}

// Null before the window is built and after it is destroyed.
frmMain* MainWindow() {
    return gMain;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()) {
    ui->setupUi(this);
    gMain = this;
    // The window is deleted after it closes, which also clears gMain.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::SetBackColor(this, ui::kLightGrey);
    // Order matters: the actions come from items_, and ApplyUserRight needs both the actions and
    // the buttons to exist.
    items_ = MenuTable();
    BuildMenus();
    BuildToolbar();
    BuildStatusBar();
    LoadBackground();
    ApplyUserRight();
}

frmMain::~frmMain() = default;

void frmMain::BuildMenus() {
    QHash<QString, QMenu*> menus;
    for (const TopMenu& t : kTopMenus) {
        // Each item's menu must name an entry of kTopMenus, since items are looked up in this hash
        // by that name.
        QMenu* m = ui->menubar->addMenu(QString::fromUtf8(t.caption));
        m->setObjectName(QString::fromUtf8(t.name));
        m->menuAction()->setObjectName(QString::fromUtf8(t.name));
        m->setToolTipsVisible(true);
        menus.insert(m->objectName(), m);
    }
    for (const Item& item : items_) {
        QMenu* m = menus.value(item.menu);
        // Separators are kept in actions_ too, but get no rightOn_ entry and no command.
        QAction* a = item.kind == Item::Separator ? m->addSeparator() : m->addAction(item.caption);
        a->setObjectName(item.name);
        actions_.insert(item.name, a);
        if (item.kind == Item::Separator) continue;
        rightOn_.insert(item.name, true);
        const QString name = item.name;
        // The name is captured by value, so each action runs its own command by name.
        ui::Connect(a, &QAction::triggered, this, [this, name] { RunMenuCommand(name); });
    }
}

void frmMain::BuildToolbar() {
    ui->tlbMain->setIconSize(QSize(32, 32));
    ui->tlbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Button& b : kButtons) {
        // A null key marks a separator between button groups.
        if (!b.key) {
            ui->tlbMain->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(b.key);
        // ImageList1: picture key "PIC_" + the button key's suffix.
        const QIcon picture = ui::GlyphTile(QString::fromUtf8(b.glyph), b.colour, 32);
        QAction* a = ui->tlbMain->addAction(picture, QString::fromUtf8(b.tip));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        // The data is PIC_ plus the key after its first four characters: BTN_SKAO gives PIC_SKAO.
        a->setData(QStringLiteral("PIC_") + key.mid(4));
        // The button widget gets the same object name as its action, so either can be found by the
        // key.
        if (QWidget* w = ui->tlbMain->widgetForAction(a)) w->setObjectName(key);
        buttons_.insert(key, a);
        ui::Connect(a, &QAction::triggered, this, [this, key] { ToolbarClick(key); });
    }
}

// Seven labels form the panels, kept in panels_ by object name; only sbr_msg stretches to take the
// spare width.
void frmMain::BuildStatusBar() {
    struct Panel {
        const char* key;
        const char* tip;
    };
    const Panel panels[] = {{"sbr_date", "日期"}, {"sbr_time", "时间"}, {"sbr_operator", "操作员"},
                            {"sbr_msg", "提示"},  {"sbr_num", "NUM"},   {"sbr_caps", "CAPS"},
                            {"sbr_ins", "Ins"}};
    for (const Panel& p : panels) {
        auto* label = new QLabel(ui->sbrMain);
        label->setObjectName(QString::fromUtf8(p.key));
        label->setToolTip(QString::fromUtf8(p.tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        const bool stretch = qstrcmp(p.key, "sbr_msg") == 0;
        ui->sbrMain->addPermanentWidget(label, stretch ? 1 : 0);
        panels_.insert(label->objectName(), label);
    }
    // The NUM, CAPS and INS panels show fixed text.
    panels_.value(QStringLiteral("sbr_num"))->setText(QStringLiteral("NUM"));
    panels_.value(QStringLiteral("sbr_caps"))->setText(QStringLiteral("CAPS"));
    panels_.value(QStringLiteral("sbr_ins"))->setText(QStringLiteral("INS"));

    SetStatusText(QStringLiteral("sbr_date"),
                  ResText(1802, QStringLiteral("日期")) + QStringLiteral(":") +
                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    SetStatusText(QStringLiteral("sbr_operator"),
                  ResText(1803, QStringLiteral("操作员")) + QStringLiteral(":") + gUserName);
    ShowCompanyName();

    // The clock ticks each second but shows hours and minutes; the first tick runs at once so the
    // time panel is never empty.
    clock_ = new QTimer(this);
    auto tick = [this] {
        SetStatusText(QStringLiteral("sbr_time"), QTime::currentTime().toString(QStringLiteral("HH:mm")));
    };
    ui::Connect(clock_, &QTimer::timeout, this, tick);
    tick();
    clock_->start(1000);
}

// A screen 800 pixels wide is 12000 twips at 15 twips to a pixel and gets picFace; 1024 pixels
// gets ImgLarge. Without a primary screen the width stays 0 and picFace is shown. A picture that
// fails to load leaves the label's pixmap as it was.
void frmMain::LoadBackground() {
    const QPixmap picture(QDir(AppPath()).filePath(QStringLiteral("File/KQBG.bmp")));
    int screenWidth = 0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) screenWidth = s->geometry().width();
    // Small screens show picFace; wider ones ImgLarge, which gets the same picture.
    const bool small = ui::PixelsToTwips(screenWidth) <= 12000;
    QLabel* shown = small ? ui->picFace : ui->ImgLarge;
    (small ? ui->ImgLarge : ui->picFace)->hide();
    shown->show();
    if (!picture.isNull()) shown->setPixmap(picture);
}

// A null form is ignored; the area is measured from the primary screen's top-left corner.
void frmMain::SetAFormSize(QWidget* form) {
    if (!form) return;
    QPoint origin;
    if (const QScreen* s = QGuiApplication::primaryScreen()) origin = s->geometry().topLeft();
    form->move(origin.x() + ui::TwipsToPixels(kAreaLeft), origin.y() + ui::TwipsToPixels(kAreaTop));
    form->resize(ui::TwipsToPixels(kAreaWidth), ui::TwipsToPixels(kAreaHeight));
}

void frmMain::ShowCompanyName() {
    SetStatusText(QStringLiteral("sbr_msg"),
                  ResText(1804, QStringLiteral("公司")) + QStringLiteral(":") + gCompanyName);
}

void frmMain::SetStatusText(const QString& key, const QString& text) {
    if (QLabel* l = panels_.value(key)) l->setText(text);
}

// mnuSRight is reset first, so only the admin name gets it. With no rights at all every governed
// item is disabled, while kNoRight items stay usable. Otherwise each governed item takes its bit:
// gUserRight 5 (bits 0 and 2) enables the company information item and the three shift items, and
// disables the right-1 items.
void frmMain::ApplyUserRight() {
    rightOn_[QStringLiteral("mnuSRight")] = false;
    if (IsAdminName(gUserName)) {
        rightOn_[QStringLiteral("mnuSRight")] = true;
        EnableAllMenus(true);
        return;
    }
    if (gUserRight == 0) {
        EnableAllMenus(false);
        return;
    }
    for (const Item& item : items_) {
        if (item.right >= 0) rightOn_[item.name] = (gUserRight & (1 << item.right)) != 0;
    }
    UpdateActionStates();
}

// Only items governed by a right are changed; kNoRight items and mnuSRight keep their state.
void frmMain::EnableAllMenus(bool flag) {
    for (const Item& item : items_) {
        if (item.right >= 0) rightOn_[item.name] = flag;
    }
    UpdateActionStates();
}

// An item is usable when the rights allow it and its window exists in this build.
void frmMain::UpdateActionStates() {
    for (const Item& item : items_) {
        if (item.kind == Item::Separator) continue;
        QAction* a = actions_.value(item.name);
        const bool built = item.kind != Item::Window || forms::IsRegistered(item.window);
        a->setEnabled(rightOn_.value(item.name) && built);
        a->setToolTip(built ? QString() : kNotBuilt);
    }
    for (const Button& b : kButtons) {
        if (!b.key) continue;
        QAction* button = buttons_.value(QString::fromUtf8(b.key));
        QAction* item = actions_.value(QString::fromUtf8(b.menu));
        button->setEnabled(item && item->isEnabled());
    }
}

// Linear search; the first item of that name is returned, null when none.
const frmMain::Item* frmMain::Find(const QString& menuName) const {
    for (const Item& item : items_)
        if (item.name == menuName) return &item;
    return nullptr;
}

QAction* frmMain::MenuItem(const QString& name) const {
    return actions_.value(name);
}
QAction* frmMain::ToolButton(const QString& key) const {
    return buttons_.value(key);
}

// An unknown key gives an empty name, which ToolbarClick ignores.
QString frmMain::MenuOfButton(const QString& key) {
    for (const Button& b : kButtons)
        if (b.key && key == QString::fromUtf8(b.key)) return QString::fromUtf8(b.menu);
    return QString();
}

// The rights are looked at again when a command runs, not only when its item was enabled.
bool frmMain::Allowed(const Item& item) const {
    if (item.right == kAdminOnly) return IsAdminName(gUserName);
    if (item.right == kNoRight || IsAdminName(gUserName)) return true;
    return (gUserRight & (1 << item.right)) != 0;
}

// Unknown names, separators, disabled items and items the rights refuse are ignored without a
// message. An ado::Error shows its description, with its number appended unless InOwnWords is
// true; this and any other std::exception end the application after the message.
void frmMain::RunMenuCommand(const QString& menuName) {
    const Item* item = Find(menuName);
    if (!item || item->kind == Item::Separator) return;
    QAction* a = actions_.value(menuName);
    if (!a->isEnabled() || !Allowed(*item)) return;
    // The wait window of a run keeps the menus from the user; nothing else may start one meanwhile.
    if (DbOperation::Running()) return;
    try {
        switch (item->kind) {
            case Item::Login:
                ReLogin();
                break;
            case Item::Exit:
                if (AskExit()) CloseByProgram();
                break;
            case Item::Window:
                OpenTarget(*item);
                break;
            case Item::Separator:
                break;
        }
    } catch (const ado::Error& e) {
        ui::MsgBox(e.InOwnWords() ? e.Description : e.Description + QString::number(e.Number), ui::vbCritical | ui::vbOKOnly);
        EndApplication();
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbCritical | ui::vbOKOnly);
        EndApplication();
    }
}

// A window class the registry cannot create returns null and nothing happens. Members are set
// before the window is placed and shown.
void frmMain::OpenTarget(const Item& item) {
    QWidget* w = forms::Instance(item.window, this);
    if (!w) return;
    forms::SetMembers(w, item.members);
    if (item.workArea) SetAFormSize(w);
    if (item.modal)
        forms::ShowModal(w);
    else
        forms::ShowModeless(w);
}

// Opens frmJiaQi like the leave items do, always on the work area and modeless, without a check of
// the rights.
void frmMain::OpenLeaveList(int16_t kind) {
    QWidget* w = forms::Instance(QStringLiteral("frmJiaQi"), this);
    if (!w) return;
    forms::SetMembers(w, QVariantMap{{QStringLiteral("LeaveKind"), static_cast<int>(kind)}});
    SetAFormSize(w);
    forms::ShowModeless(w);
}

// The exit button asks and closes directly, without RunMenuCommand. Any other button runs its menu
// item only while that item is enabled, and RunMenuCommand checks again.
void frmMain::ToolbarClick(const QString& key) {
    const QString menu = MenuOfButton(key);
    if (menu.isEmpty()) return;
    if (menu == QStringLiteral("mnuFExit")) {
        if (AskExit()) CloseByProgram();
        return;
    }
    if (QAction* a = actions_.value(menu); a && a->isEnabled()) RunMenuCommand(menu);
}

// The dialog lives in its own scope and is destroyed before other windows close; only its name and
// right are kept. The user and rights change only after every other window has closed.
void frmMain::ReLogin() {
    if (!ReopenReplacedDatabase()) return;
    QString name;
    int32_t right = 0;
    {
        frmLogin login(this);
        login.IsFirstLogin = false;
        login.exec();
        if (!login.IsLoginOK) return;
        name = login.LoginName;
        right = login.LoginRight;
    }
    // Nothing the previous user opened may go on working under the new user's rights: every other window
    // closes first, as its user would close it (it may ask to save). One that stays open keeps the previous
    // user logged in.
    if (!CloseOtherWindows()) return;
    gUserName = name;
    gUserRight = right;
    ApplyUserRight();
    SetStatusText(QStringLiteral("sbr_operator"),
                  ResText(1803, QStringLiteral("操作员")) + QStringLiteral(":") + gUserName);
}

// True at once while the connection is open on a file not replaced. False when a window refuses to
// close, or when reopening fails and the application is ended.
bool frmMain::ReopenReplacedDatabase() {
    if (gConn && gConn->IsOpen() && !gConn->FileReplaced()) return true;
    // The connection still reads the file another workstation replaced (or none is open): nothing read from
    // it may stay on screen, and the login must read the users of the new file.
    ui::MsgBox(QStringLiteral("数据库已被其他工作站恢复或修复，系统将关闭所有窗口并重新打开数据库。"),
               ui::vbInformation, windowTitle());
    if (!CloseOtherWindows()) return false;
    // The old connection is closed before the database is opened again.
    if (gConn) gConn->Close();
    // Another workstation may still hold the new file: waited for and asked again; the end only at the
    // user's word.
    if (!ReopenDatabase(windowTitle())) {
        EndApplication();
        return false;
    }
    LoadItemLists();
    return true;
}

// Windows are collected as QPointers first, because closing one may destroy others. Only plain
// windows and dialogs count: visible ones, and hidden ones the forms registry holds. The first
// refusal stops the loop and returns false, and windows closed before it stay closed.
bool frmMain::CloseOtherWindows() {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        if (w->isVisible() || forms::IsInstance(w)) open.append(w);
    }
    for (const QPointer<QWidget>& w : open) {
        if (w && !w->close()) return false;  // a window that went with an earlier one is already closed
    }
    return true;
}

// Any answer but Cancel counts as yes.
bool frmMain::AskExit() {
    return ui::MsgBox(ResText(1800, QStringLiteral("您确定要退出本系统吗?")), ui::vbQuestion | ui::vbOKCancel,
                      ResText(1801, QStringLiteral("退出提示"))) != ui::vbCancel;
}

// The flag makes closeEvent accept without asking again.
void frmMain::CloseByProgram() {
    closingByProgram_ = true;
    close();
}

// On acceptance the clock stops and EndApplication runs; while the program is already ending, no
// question is asked.
void frmMain::closeEvent(QCloseEvent* event) try {
    // Only a close from the window frame asks; the program's own closes do not.
    if (!closingByProgram_ && !IsEnding() && !AskExit()) {
        event->ignore();
        return;
    }
    event->accept();
    clock_->stop();
    EndApplication();
} catch (...) {
    ui::TellUnhandled();
}
