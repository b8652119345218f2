/*
 * Loads the company profile from the settings store into the globals and the dialog's seven boxes,
 * and stores edited values back on Apply or OK. The constructor calls GetRegister first, then
 * copies the globals into the boxes, so creating the dialog is enough to load the profile. Apply
 * checks the work hours, moves the boxes' values into the globals, writes them with SaveRegister,
 * and puts the old values back when the store refuses. One event filter, installed on every child
 * and the dialog, handles Ctrl+Tab, Esc, the Alt shortcuts, Enter in the profile boxes and
 * select-on-focus.
 */
#include "shell/frmOpt.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <optional>
#include <tuple>

#include "registry/Registry.h"
#include "shell/frmMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmOpt.h"
#include "vbrt/Vb.h"

namespace {

const QString kApp = kProfileStoreApp;
const QString kSection = QStringLiteral("Setting");
// Used whenever the stored work hours are not a number above 0 and at most 24.
constexpr float kDefaultWorkHours = 8.0f;

// One value of the Setting section, or def as the default the store is asked to use.
QString Get(const QString& key, const QString& def) {
    return registry::GetSetting(kApp, kSection, key, def);
}

}  // namespace

frmOpt::frmOpt(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmOpt>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    // The tab's data and tooltip are set by index, so they belong to the tab just added.
    const int tab = ui->tbsOptions->addTab(QStringLiteral("公司设置"));
    ui->tbsOptions->setTabData(tab, QStringLiteral("mMyCompany"));
    ui->tbsOptions->setTabToolTip(tab, QStringLiteral("为本公司设置选项"));
    ui::Connect(ui->tbsOptions, &QTabBar::currentChanged, this, [this](int i) { SelectTab(i); });
    ui::Connect(ui->cmdApply, &QPushButton::clicked, this, [this] { Apply(); });
    // OK closes only after a successful Apply; a rejected number or a refused store leaves the
    // dialog open with the user's text in the boxes.
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (Apply()) accept();
    });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });

    // The dialog sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // The dialog filters its own events as well as its children's.
    installEventFilter(this);

    // Must run before the boxes are filled: it sets the globals that the following lines copy into
    // them.
    GetRegister();
    // Centres on the primary screen's available area, e.g. an area of 1920×1040 at (0,0) and a
    // 400×300 dialog gives (760,370); with no screen the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
    ui->txtOwn_0->setText(gCompanyName);
    ui->txtOwn_1->setText(gCompanyAddress);
    ui->txtOwn_2->setText(OwnPhone);
    ui->txtOwn_3->setText(OwnFax);
    ui->txtOwn_4->setText(OwnPost);
    ui->txtOwn_5->setText(OwnOwner);
    // The hours are shown as vb::CStrSingle text, which is also the form SaveRegister writes.
    ui->txtOwn_6->setText(vb::CStrSingle(gWorkHours));
    // Shows the page of the current tab, since setting up the tab bar may not emit currentChanged.
    SelectTab(ui->tbsOptions->currentIndex());
}

frmOpt::~frmOpt() = default;

void frmOpt::GetRegister() {
    gCompanyName = Get(QStringLiteral("OwnName"), QStringLiteral("Vorenta考勤管理系统"));
    gCompanyAddress = Get(QStringLiteral("OwnAddress"), QString());
    OwnPhone = Get(QStringLiteral("OwnPhone"), QString());
    OwnFax = Get(QStringLiteral("OwnFax"), QString());
    OwnPost = Get(QStringLiteral("OwnPost"), QString());
    OwnOwner = Get(QStringLiteral("OwnOwner"), QString());
    // The dialog only stores a number above 0 and at most 24; anything else stored keeps the standard day.
    const QString hours = Get(QStringLiteral("OwnWorkHours"), QStringLiteral("8"));
    bool ok = false;
    const double v = hours.trimmed().toDouble(&ok);
    // E.g. "7.5" gives 7.5, while "0", "25" or "abc" give the 8-hour default; surrounding spaces
    // are trimmed before parsing.
    gWorkHours = ok && v > 0 && v <= 24 ? static_cast<float>(v) : kDefaultWorkHours;
}

// All seven pairs are passed in one call, so the store gets the whole profile together.
bool frmOpt::SaveRegister() {
    return registry::SaveSettings(kApp, kSection,
                                  {{QStringLiteral("OwnName"), gCompanyName},
                                   {QStringLiteral("OwnAddress"), gCompanyAddress},
                                   {QStringLiteral("OwnPhone"), OwnPhone},
                                   {QStringLiteral("OwnFax"), OwnFax},
                                   {QStringLiteral("OwnPost"), OwnPost},
                                   {QStringLiteral("OwnOwner"), OwnOwner},
                                   {QStringLiteral("OwnWorkHours"), vb::CStrSingle(gWorkHours)}});
}

bool frmOpt::Apply() {
    // Every daily row takes its work hours from here: a day is more than nothing and at most 24 hours.
    // Read as every number box is: the whole text one decimal number ("1e1" and "+5" are none).
    const std::optional<double> read = ui::DecimalNumber(ui->txtOwn_6->text());
    // No number becomes 0, which the next test rejects; !(hours > 0) also rejects NaN.
    const double hours = read.value_or(0);
    // E.g. "24" passes, while "0", "24.5" and "" are refused.
    if (!read || !(hours > 0) || hours > 24) {
        ui::MsgBox(QStringLiteral("上班时数必须是大于0且不大于24的数字，请重新输入！"), ui::vbInformation,
                   windowTitle());
        ui->txtOwn_6->setFocus();
        // Focus and selection let the user type over the bad value at once.
        SelectAllText(ui->txtOwn_6);
        return false;
    }
    // The values take effect only once they are stored: a profile the store refused is not used either.
    const auto kept =
        std::make_tuple(gCompanyName, gCompanyAddress, OwnPhone, OwnFax, OwnPost, OwnOwner, gWorkHours);
    // From here the globals hold the boxes' values, which SaveRegister reads.
    gCompanyName = ui::BoxText(ui->txtOwn_0);
    gCompanyAddress = ui::BoxText(ui->txtOwn_1);
    OwnPhone = ui::BoxText(ui->txtOwn_2);
    OwnFax = ui::BoxText(ui->txtOwn_3);
    OwnPost = ui::BoxText(ui->txtOwn_4);
    OwnOwner = ui::BoxText(ui->txtOwn_5);
    gWorkHours = static_cast<float>(hours);
    if (!SaveRegister()) {
        // A refused store puts every global back from the copy, so the program keeps using what is
        // actually stored.
        std::tie(gCompanyName, gCompanyAddress, OwnPhone, OwnFax, OwnPost, OwnOwner, gWorkHours) = kept;
        ui::MsgBox(QStringLiteral("公司资料没有保存：") + registry::LastError(), ui::vbExclamation, windowTitle());
        return false;
    }
    // MainWindow() is null before start-up shows the main window, so applying then updates no
    // status bar.
    if (frmMain* main = MainWindow()) main->ShowCompanyName();
    return true;
}

// Only the page at index is placed at 210 twips and enabled; the others move to -20000 twips and
// are disabled, so they neither show nor take focus. An index outside 0..3 hides all four.
void frmOpt::SelectTab(int index) {
    QWidget* pages[] = {ui->picOptions_0, ui->picOptions_1, ui->picOptions_2, ui->picOptions_3};
    for (int i = 0; i < 4; ++i) {
        const bool shown = i == index;
        pages[i]->move(shown ? ui::TwipsToPixels(210) : ui::TwipsToPixels(-20000), pages[i]->y());
        pages[i]->setEnabled(shown);
    }
}

// Routes exceptions from closing to TellUnhandled instead of letting them leave the event handler.
void frmOpt::reject() try { QDialog::reject(); } catch (...) {
    ui::TellUnhandled();
}

bool frmOpt::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl+Tab goes to the next tab and wraps, e.g. from index 2 of 3 tabs to 0; with one tab
        // it stays.
        if (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ControlModifier)) {
            const int n = ui->tbsOptions->count();
            if (n > 0) ui->tbsOptions->setCurrentIndex((ui->tbsOptions->currentIndex() + 1) % n);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Esc goes through the Cancel button, as clicking it does.
            ui::ClickByKey(ui->cmdCancel);
            return true;
        }
        // Exact match: Alt alone, so Alt+Shift+A is not a shortcut.
        if (k->modifiers() == Qt::AltModifier) {
            QPushButton* button = k->key() == Qt::Key_A   ? ui->cmdApply
                                  : k->key() == Qt::Key_K ? ui->cmdOK
                                  : k->key() == Qt::Key_C ? ui->cmdCancel
                                                          : nullptr;
            if (button) {
                ui::ClickByKey(button);
                return true;
            }
        }
        // Only the profile boxes turn Enter (key code 13) into EnterToTab; the key is consumed so
        // it does not also press a default button.
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->objectName().startsWith("txtOwn_")) {
            int16_t code = ui::KeyCode(k);
            if (code == 13) {
                EnterToTab(code);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Any line edit that gains focus has its whole text selected.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) SelectAllText(box);
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
