#pragma once

// Places a shift on a day board (plan or roster editor) as the user does.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QTest>

#include "support/Widgets.h"

namespace testsupport {

// "Click to place" switched on, the first shift of the list chosen by the keyboard, then a click on the
// board's cell `cell`. Returns the shift placed.
inline QString PlaceShift(QWidget* editor, int cell) {
    auto* mode = requireChild<QCheckBox>(editor, "chkMod");
    if (!mode->isChecked()) QTest::mouseClick(mode, Qt::LeftButton);
    auto* shift = requireChild<QComboBox>(editor, "cboShift");
    shift->setFocus();
    QTest::keyClick(shift, Qt::Key_Home);
    QTest::keyClick(shift, Qt::Key_Down);
    QTest::mousePress(requireChild<QLabel>(editor, QStringLiteral("imgPlan_%1").arg(cell)), Qt::LeftButton);
    return shift->currentText();
}

}  // namespace testsupport
