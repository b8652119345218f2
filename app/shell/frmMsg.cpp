#include "shell/frmMsg.h"

#include <QCloseEvent>
#include <QPointer>

#include "ui/Controls.h"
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
    delete Instance().data();
    Instance().clear();
}

frmMsg::frmMsg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMsg>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    IsCancel = false;
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { IsCancel = true; });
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

void frmMsg::showEvent(QShowEvent* e) {
    ApplyCancelButton();
    QDialog::showEvent(e);
}

// The window belongs to the operation that shows it: the user cannot close it, only cancel.
void frmMsg::closeEvent(QCloseEvent* e) {
    if (e->spontaneous())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// Esc does not close it either.
void frmMsg::reject() {}
