#include "roster/frmSetPreodic.h"

#include <QComboBox>
#include <QKeyEvent>
#include <cmath>

#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmSetPreodic.h"
#include "vbrt/Vb.h"

frmSetPreodic::frmSetPreodic(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSetPreodic>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (int i = 0; i < kMaxDays; ++i) {
        FillShiftCombo(Shift(i));
        Shift(i)->setEnabled(false);
        Shift(i)->installEventFilter(this);
    }
    ui->txtDays->installEventFilter(this);
    ui::Connect(ui->txtDays, &QLineEdit::textChanged, this, [this] { DaysChanged(); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        // The ten lists are the longest cycle there is. A text that is no whole number ("3.") is told as
        // such, a number beyond the lists as out of range.
        if (!DaysText().isEmpty() &&
            !ui::ReadNumberBox(ui->txtDays, 1, kMaxDays,
                               ui::NotWholeNumberText(QStringLiteral("一个周期的天数")),
                               QStringLiteral("一个周期的天数应在1到10之间！"), windowTitle(), std::nullopt))
            return;
        if (!ListsRead(this)) return;
        mOUT_ISOK = true;
        accept();
    });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] {
        mOUT_ISOK = false;
        reject();
    });
}

frmSetPreodic::~frmSetPreodic() = default;

QComboBox* frmSetPreodic::Shift(int i) const {
    return findChild<QComboBox*>(QStringLiteral("cboShift_%1").arg(i));
}

QString frmSetPreodic::ShiftText(int i) const {
    return ShiftCodeOf(Shift(i));  // a shift code as stored
}

QString frmSetPreodic::DaysText() const {
    // Empty by the blank rule the box is read by: a wide blank alone sets no cycle.
    return vb::TrimKeyBlanks(ui->txtDays->text());
}

int frmSetPreodic::CycleLength() const {
    // 0 for a text that is no length ("3x" is none, not 3).
    return ui::WholeNumber(DaysText(), 1, kMaxDays).value_or(0);
}

void frmSetPreodic::EnableShifts(int count) {
    for (int i = 0; i < kMaxDays; ++i) Shift(i)->setEnabled(i < count);
}

void frmSetPreodic::DaysChanged() {
    if (DaysText().isEmpty()) return;
    const int k = CycleLength();
    if (k > 0) EnableShifts(k);
}

bool frmSetPreodic::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        if (code == 13) {
            EnterToTab(code);
            return true;
        }
        // Letters typed are dropped; shortcuts such as Ctrl+V (a paste, read whole by OK) still work.
        if (watched == ui->txtDays && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int16_t ascii = ui::KeyAscii(ke);
            const bool letter = (ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z');
            if (letter) return true;
            // A length is typed as one digit, or 1 and 0 for ten: a digit 1-9 replaces what stands there.
            if (ascii >= '1' && ascii <= '9' && !DaysText().isEmpty()) ui->txtDays->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
