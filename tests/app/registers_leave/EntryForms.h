#pragma once

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "RegTest.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmWQinE.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

namespace regtest {

// The registers' entry forms that take a time span, each with the statement reading back its stored start.
struct EntryForm {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    const char* stored;
};

inline const EntryForm kEntryForms[] = {
    {"leave",
     [] {
         auto f = std::make_unique<frmJiaQE>();
         f->LeaveKind = QK_SJ;
         return std::unique_ptr<QDialog>(std::move(f));
     },
     "select F_TimeFr from T_SJ"},
    {"overtime", [] { return std::unique_ptr<QDialog>(std::make_unique<frmJBanE>()); },
     "select F_TimeFr from T_JB"},
    {"field work", [] { return std::unique_ptr<QDialog>(std::make_unique<frmWQinE>()); },
     "select F_TimeFr from T_WQ"},
};

// An employee to enter for and a ratifier, and the user's way of filling the entry forms.
class EntryTest : public RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddEmployee("001", "张三", "生产部");
        AddEmployee("900", "王经理", "办公室", "", true);
    }
    static std::unique_ptr<QDialog> Shown(std::unique_ptr<QDialog> f) {
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    // Employee 001, 2026-05-04 (to 2026-05-05 where the form takes two dates) and, for a leave, 2 hours a
    // day: all a form needs besides its times.
    static void FillAllButTimes(QDialog* f) {
        TypeInto(testsupport::requireChild<QLineEdit>(f, "txtEmpID"), "001");
        for (const char* date : {"dtDate", "dtDate_0"})
            if (auto* d = f->findChild<ui::DateBox*>(date)) d->setDate(QDate(2026, 5, 4));
        if (auto* d = f->findChild<ui::DateBox*>("dtDate_1")) d->setDate(QDate(2026, 5, 5));
        if (auto* h = f->findChild<QLineEdit*>("txtHour")) TypeInto(h, "2");
    }
};

}  // namespace regtest
