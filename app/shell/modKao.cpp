/*
 * Opens the calendar below a date box, starting at the box's text, and writes back a picked date;
 * an empty result leaves the box unchanged.
 */
#include "shell/modKao.h"

#include <QLineEdit>

#include "shell/frmRiLi.h"
#include "ui/BoxRule.h"

void PickDate(QLineEdit* box, QWidget* form, QWidget*, QWidget*) {
    if (!box) return;
    frmRiLi calendar(form ? form : box->window());
    calendar.InDate = ui::BoxText(box);
    calendar.move(box->mapToGlobal(QPoint(0, box->height())));
    QString picked;
    calendar.OutDate(picked);
    if (!picked.isEmpty()) box->setText(picked);
}
