/*
 * Shared helpers for the maintenance dialogs: a common look applied once per dialog, a key filter
 * that each dialog's event filter can forward to, and the reporting of a step's outcome.
 * FinishClosingJob ties the reporting to ReopenDatabase and EndApplication. A failure is shown
 * before the connection is reopened. A success is shown only after the dialog is enabled again.
 */
#include "shell/modMaint.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "ui/Controls.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"

void InitMaintDialog(QDialog* dialog, QLabel* picture, QStyle::StandardPixmap icon, QPushButton* ok,
                     QPushButton* cancel) {
    // Only the context-help flag is cleared; every other title-bar flag the dialog already has
    // stays.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(dialog, ui::RGB(224, 224, 224));
    picture->setPixmap(dialog->style()->standardIcon(icon).pixmap(48, 48));
    if (ok) ok->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogOkButton));
    cancel->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton));
}

bool MaintDialogKey(QPushButton* ok, QPushButton* cancel, QObject* watched, QEvent* event,
                    std::initializer_list<const QObject*> fields) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        ui::ClickByKey(cancel);
        return true;
    }
    if (ok && k->key() == Qt::Key_F2) {
        ui::ClickByKey(ok);
        return true;
    }
    // Enter becomes Tab only in the listed fields; in any other watched object the key is not
    // handled here and false lets it pass on.
    if (std::find(fields.begin(), fields.end(), watched) != fields.end()) {
        int16_t code = ui::KeyCode(k);
        if (code == 13) {
            EnterToTab(code);
            return true;
        }
    }
    return false;
}

bool FinishClosingJob(QWidget* dialog, const DbJobResult& r, const QString& done, const QString& failed,
                      const QString& title, bool reopen) {
    // A failure is told while the connection is still closed, so the user learns why before any
    // message from the reopening appears.
    if (!r.ok) ReportDbJob(r, done, failed, title);
    if (reopen && !ReopenDatabase(title)) {
        // EndApplication may return under a test handler, so false is returned at once and the
        // dialog stays disabled.
        EndApplication();
        return false;
    }
    EnableForm(dialog);
    // A failure was already told above; the short-circuit keeps it from being told twice, and a
    // success is told only now.
    return r.ok && ReportDbJob(r, done, failed, title);
}

bool ReportDbJob(const DbJobResult& r, const QString& done, const QString& failed, const QString& title) {
    if (r.ok) {
        ui::MsgBox(done, ui::vbInformation, title);
        return true;
    }
    ui::MsgBox(failed + r.description, ui::vbExclamation, title);
    return false;
}
