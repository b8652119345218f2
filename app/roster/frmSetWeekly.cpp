/*
 * A dialog with three shift lists, each filled by FillShiftCombo and watched for keys by this
 * dialog. OK closes with mOUT_ISOK true only once ListsRead accepts the lists; Cancel closes with
 * it false. Enter pressed in a list goes to EnterToTab.
 */
#include "roster/frmSetWeekly.h"

#include <QKeyEvent>

#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmSetWeekly.h"

frmSetWeekly::frmSetWeekly(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSetWeekly>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (int i = 0; i < 3; ++i) {
        FillShiftCombo(Shift(i));
        Shift(i)->installEventFilter(this);
    }
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (!ListsRead(this)) return;
        mOUT_ISOK = true;
        accept();
    });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] {
        mOUT_ISOK = false;
        reject();
    });
}

frmSetWeekly::~frmSetWeekly() = default;

// Only indexes 0 to 2 name a list; any other index reads past the array.
QComboBox* frmSetWeekly::Shift(int i) const {
    QComboBox* lists[] = {ui->cboShift_0, ui->cboShift_1, ui->cboShift_2};
    return lists[i];
}

QString frmSetWeekly::ShiftText(int i) const {
    return ShiftCodeOf(Shift(i));  // a shift code as stored
}

bool frmSetWeekly::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
        // Enter (key code 13) is handed to EnterToTab and consumed here, so the dialog's own key
        // handling never sees it.
        if (code == 13) {
            EnterToTab(code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
