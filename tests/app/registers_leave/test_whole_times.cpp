// A time entered with its hour alone is stored whole in every entry form of the registers.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "EntryForms.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

class WholeTimes : public regtest::EntryTest {};

TEST_F(WholeTimes, AnHourWithAnEmptyMinuteIsStoredAsTheFullHour) {
    for (const regtest::EntryForm& c : regtest::kEntryForms) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        std::unique_ptr<QDialog> f = Shown(c.open());
        FillAllButTimes(f.get());
        auto type = [&](const char* name, const char* text) {
            TypeInto(requireChild<QLineEdit>(f.get(), name), QString::fromLatin1(text));
        };
        type("txtTime_0", "08");
        type("txtTime_1", "");
        type("txtTime_2", "17");
        type("txtTime_3", "");
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(c.stored), QStringList{"08:00"});
    }
}

}  // namespace
