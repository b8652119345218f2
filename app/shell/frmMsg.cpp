#include "shell/frmMsg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "ado/Connection.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmMsg.h"

bool frmMsg::ShowCancel = false;

namespace {
QPointer<frmMsg>& Instance() {
    static QPointer<frmMsg> p;
    return p;
}
}  // namespace

frmMsg* frmMsg::Load() {
    if (!Instance()) Instance() = new frmMsg();
    return Instance();
}

bool frmMsg::IsLoaded() {
    return !Instance().isNull();
}

void frmMsg::Unload() {
    ShowCancel = false;
    ado::SetWorkingHook(nullptr);
    // Forgotten before it goes: destroying it hides it, which sends events, and whatever asks for the wait
    // window meanwhile (a paint, a lock wait that starts then) must find none rather than a window half
    // destroyed.
    frmMsg* going = Instance().data();
    Instance().clear();
    ui::SetWaitWindow(nullptr);
    delete going;
}

frmMsg::frmMsg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMsg>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Shown without waiting, yet no other window takes input meanwhile: the operation behind it holds the
    // database and lets window events through.
    setWindowModality(Qt::ApplicationModal);
    ui::SetBackColor(this, ui::kLightGrey);
    IsCancel = false;
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { IsCancel = true; });
    ApplyCancelButton();
}

frmMsg::~frmMsg() = default;

QLabel* frmMsg::lblStatic() const {
    return ui->lblStatic;
}
QLabel* frmMsg::lblMsg() const {
    return ui->lblMsg;
}

void frmMsg::ApplyCancelButton() {
    // Client heights of the two designs: with the button row (2565 twips window) and without (1995).
    ui->cmdCancel->setVisible(ShowCancel);
    setFixedSize(ui::TwipsToPixels(5085), ui::TwipsToPixels(ShowCancel ? 2190 : 1620));
}

void frmMsg::showEvent(QShowEvent* e) try {
    ApplyCancelButton();
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// The window belongs to the operation that shows it: the user cannot close it, only cancel.
void frmMsg::closeEvent(QCloseEvent* e) try {
    if (e->spontaneous())
        e->ignore();
    else
        QDialog::closeEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// Esc does not close it either.
void frmMsg::reject() {}

WaitScreen::WaitScreen(bool showCancel, const QString& staticText) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    opened_ = !frmMsg::IsLoaded();
    if (opened_) {
        frmMsg::ShowCancel = showCancel;
        frmMsg* w = frmMsg::Load();
        if (!staticText.isEmpty()) w->lblStatic()->setText(staticText);
        w->show();
        // Only this window takes input until the operation ends; it stays painted through long work on
        // this thread, inside the database's statements too.
        ui::SetWaitWindow(w);
        ado::SetWorkingHook(&ui::KeepPainted);
        ui::PaintWhenExposed(w);
        return;
    }
    frmMsg* w = frmMsg::Load();
    outerStatic_ = w->lblStatic()->text();
    outerMsg_ = w->lblMsg()->text();
    outerCancel_ = frmMsg::ShowCancel;
    frmMsg::ShowCancel = showCancel;
    if (!staticText.isEmpty()) w->lblStatic()->setText(staticText);
    w->lblMsg()->clear();
    w->ApplyCancelButton();
    w->repaint();
}

WaitScreen::~WaitScreen() {
    if (opened_) {
        if (frmMsg::IsLoaded()) frmMsg::Unload();
    } else if (frmMsg::IsLoaded()) {
        frmMsg* w = frmMsg::Load();
        frmMsg::ShowCancel = outerCancel_;
        w->lblStatic()->setText(outerStatic_);
        w->lblMsg()->setText(outerMsg_);
        w->ApplyCancelButton();
        w->repaint();
    }
    QApplication::restoreOverrideCursor();
}

void WaitScreen::SetMessage(const QString& text) {
    if (!frmMsg::IsLoaded()) return;
    frmMsg* w = frmMsg::Load();
    w->lblMsg()->setText(text);
    w->repaint();
}

void WaitScreen::SetStaticText(const QString& text) {
    if (!frmMsg::IsLoaded()) return;
    frmMsg* w = frmMsg::Load();
    w->lblStatic()->setText(text);
    w->repaint();
}

bool WaitScreen::IsCancel() const {
    return frmMsg::IsLoaded() && frmMsg::Load()->IsCancel;
}
