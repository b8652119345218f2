/*
 * A single process-wide progress window, held by a guarded pointer that becomes null when the
 * window is destroyed. Load creates it on its first call with the given owner, and later calls
 * return the same window, so their owner is ignored; Unload deletes it. The bar setters round
 * single-precision values to the nearest integer. Closing by the user and Esc are ignored, so only
 * Unload ends it.
 */
#include "shell/frmProg.h"

#include <QCloseEvent>
#include <QPointer>
#include <cmath>

#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmProg.h"

namespace {
QPointer<frmProg>& Instance() {
    static QPointer<frmProg> p;
    return p;
}
// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int ToBar(float v) {
    return static_cast<int>(std::lround(v));
}
}  // namespace

frmProg* frmProg::Load(QWidget* owner) {
    if (!Instance()) Instance() = new frmProg(owner);
    return Instance();
}

bool frmProg::IsLoaded() {
    return !Instance().isNull();
}

void frmProg::Unload() {
    // Deleting a null pointer does nothing, so Unload may be called when nothing is loaded.
    delete Instance().data();
    Instance().clear();
}

frmProg::frmProg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmProg>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    setFixedSize(ui::TwipsToPixels(5310), ui::TwipsToPixels(1170));
    ui->ProgressBar1->setValue(0);
}

frmProg::~frmProg() = default;

QLabel* frmProg::Label1() const {
    return ui->Label1;
}
QProgressBar* frmProg::ProgressBar1() const {
    return ui->ProgressBar1;
}

void frmProg::SetMin(float v) {
    ui->ProgressBar1->setMinimum(ToBar(v));
}
void frmProg::SetMax(float v) {
    ui->ProgressBar1->setMaximum(ToBar(v));
}
void frmProg::SetValue(float v) {
    ui->ProgressBar1->setValue(ToBar(v));
}

void frmProg::closeEvent(QCloseEvent* e) try {
    if (e->spontaneous())
        e->ignore();
    else
        QDialog::closeEvent(e);
} catch (...) {
    ui::TellUnhandled();
}
