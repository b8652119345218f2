// The employee of a register entry is typed or picked before the save: a number no employee holds when the
// record is written, also one another workstation renumbered meanwhile, is refused and nothing is stored.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "EntryForms.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class GoneEmployee : public regtest::EntryTest {};

TEST_F(GoneEmployee, AnEmployeeRenumberedSinceItWasEnteredIsRefusedAndNothingStored) {
    for (const regtest::EntryForm& c : regtest::kEntryForms) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        std::unique_ptr<QDialog> f = Shown(c.open());
        FillAllButTimes(f.get());
        TypeInto(requireChild<QLineEdit>(f.get(), "txtTime_0"), "08");
        TypeInto(requireChild<QLineEdit>(f.get(), "txtTime_2"), "17");
        ASSERT_EQ(requireChild<QLineEdit>(f.get(), "txtEmpName")->text(), "张三");
        // Another workstation (the fixture's own connection) renumbers the employee.
        Sql("update T_Emp set F_EmpID='091' where F_EmpID='001'");

        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{"员工库中没有该员工！"});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Rows(c.stored), QStringList{});

        // The number again stored (renumbered back): the same entry saves.
        boxes.Clear();
        Sql("update T_Emp set F_EmpID='001' where F_EmpID='091'");
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(c.stored), QStringList{"08:00"});
    }
}

}  // namespace
