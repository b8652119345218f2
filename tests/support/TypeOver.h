#pragma once

#include <QDate>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <utility>

#include "support/Widgets.h"
#include "ui/DateBox.h"

namespace testsupport {

// Types text over what box `name` of w holds, as a user does: a click into it, all of it selected, then key
// by key, Chinese included (QTest::keyClicks takes ASCII only).
inline void TypeOver(QWidget* w, const char* name, const QString& text) {
    auto* box = requireChild<QLineEdit>(w, name);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Fills a register editor (leave, field work, overtime, a swipe by hand) with an entry it can save:
// employee 001 on 2004-03-02, from 8:00 to 17:00, 3 hours where it asks for hours.
inline void FillRegisterEntry(QWidget* w) {
    TypeOver(w, "txtEmpID", QStringLiteral("001"));
    for (const char* d : {"dtDate", "dtDate_0", "dtDate_1"})
        if (auto* date = w->findChild<ui::DateBox*>(d)) date->setDate(QDate(2004, 3, 2));
    for (const auto& [box, text] : {std::pair{"txtTime_0", "8"},
                                    {"txtTime_1", "0"},
                                    {"txtTime_2", "17"},
                                    {"txtTime_3", "0"},
                                    {"txtHour", "3"}})
        if (auto* b = w->findChild<QLineEdit*>(box); b && b->isEnabled()) TypeOver(w, box, text);
}

}  // namespace testsupport
