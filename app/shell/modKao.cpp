#include "shell/modKao.h"

#include <QLineEdit>

#include "shell/frmRiLi.h"
#include "vbrt/Vb.h"

void PickDate(QLineEdit* box, QWidget* form, QWidget*, QWidget*) {
    if (!box) return;
    frmRiLi calendar(form ? form : box->window());
    calendar.InDate = vb::Trim(box->text());
    calendar.move(box->mapToGlobal(QPoint(0, box->height())));
    QString picked;
    calendar.OutDate(picked);
    if (!picked.isEmpty()) box->setText(picked);
}
