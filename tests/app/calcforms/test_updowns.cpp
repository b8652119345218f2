// Every up-down of the program clicked with the mouse on its arrows: the upper arrow raises the number in
// its box by one, the lower arrow lowers it.
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "CalcFormsTest.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQE.h"
#include "calc/frmMCard.h"
#include "calc/frmMake.h"
#include "reference/frmShfE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "shell/frmRiLi.h"
#include "support/Arrows.h"
#include "support/Widgets.h"
#include "terminals/UpDown.h"
#include "terminals/frmKQJE.h"
#include "terminals/frmSetDate.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

struct Arrow {
    QString upDown, box;
    int start;  // a number inside the range, set into the box first
};

struct Window {
    const char* name;
    std::function<QWidget*()> make;
    std::vector<Arrow> arrows;
    const char* enabledBy = nullptr;  // an option that enables some of the arrows, clicked first
};

using UpDownsTest = FormTest;

TEST_F(UpDownsTest, TheUpperArrowRaisesAndTheLowerArrowLowers) {
    std::vector<Arrow> card{{"UpDown2", "txtYear", 2004}, {"UpDown1", "txtMonth", 6}};
    std::vector<Arrow> daily;
    for (int k = 0; k < 8; ++k) {
        daily.push_back(
            {QStringLiteral("VScrollHour_%1").arg(k), QStringLiteral("txtTime_%1").arg(2 * k), 8});
        daily.push_back(
            {QStringLiteral("VScrollMinite_%1").arg(k), QStringLiteral("txtTime_%1").arg(2 * k + 1), 30});
    }
    const std::vector<Arrow> hourMinute{{"VScrollHour_0", "txtTime_0", 8},
                                        {"VScrollMinite_0", "txtTime_1", 30},
                                        {"VScrollHour_1", "txtTime_2", 17},
                                        {"VScrollMinite_1", "txtTime_3", 45}};
    const std::vector<Arrow> fromTo{{"VScrollHour_0", "txtTime_0", 8},
                                    {"VScrollHour_1", "txtTime_1", 30},
                                    {"VScrollMinite_0", "txtTime_2", 17},
                                    {"VScrollMinite_1", "txtTime_3", 45}};
    // The shift editor: the first duty period, in use in a new shift.
    std::vector<Arrow> shift;
    for (int t = 0; t < 2; ++t) {
        shift.push_back({QStringLiteral("updHour_%1").arg(t), QStringLiteral("txtHour_%1").arg(t), 30});
        shift.push_back({QStringLiteral("updMinute_%1").arg(t), QStringLiteral("txtMinute_%1").arg(t), 30});
    }
    std::vector<Arrow> clock;
    const int clockStart[6] = {2004, 6, 15, 12, 30, 30};
    for (int i = 0; i < 6; ++i)
        clock.push_back(
            {QStringLiteral("updDate_%1").arg(i), QStringLiteral("txtDate_%1").arg(i), clockStart[i]});

    const Window windows[] = {
        {"frmCalSu", [] { return new frmCalSu; }, card},
        {"frmMCard", [] { return new frmMCard; }, card},
        {"frmMake", [] { return new frmMake; }, {{"UpDown1", "txtMonth", 6}}},
        {"frmKQE", [] { return new frmKQE; }, daily},
        {"frmRiLi",
         [] { return new frmRiLi; },
         {{"VScrollYear", "txtYear", 2004}, {"VScrollMonth", "txtMonth", 6}}},
        {"frmShou",
         [] { return new frmShou; },
         {{"VScrollHour_0", "txtTime_0", 8}, {"VScrollHour_1", "txtTime_1", 30}}},
        {"frmJiaQE", [] { return new frmJiaQE; }, hourMinute},
        {"frmWQinE", [] { return new frmWQinE; }, fromTo},
        {"frmJBanE", [] { return new frmJBanE; }, fromTo, "optCheck"},
        {"frmSetDate", [] { return new frmSetDate; }, clock},
        {"frmKQJE", [] { return new frmKQJE; }, {{"updAddress", "txtAddress", 100}}},
        {"frmShfE", [] { return new frmShfE; }, shift},
    };
    for (const Window& w : windows) {
        std::unique_ptr<QWidget> form(w.make());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get())) << w.name;
        if (w.enabledBy) QTest::mouseClick(requireChild<QWidget>(form.get(), w.enabledBy), Qt::LeftButton);
        for (const Arrow& a : w.arrows) {
            SCOPED_TRACE(std::string(w.name) + " " + a.upDown.toStdString());
            auto* upDown = requireChild<QWidget>(form.get(), a.upDown);
            auto* box = requireChild<QLineEdit>(form.get(), a.box);
            box->setText(QString::number(a.start));
            testsupport::ClickArrow(upDown, true);
            EXPECT_EQ(box->text().toInt(), a.start + 1);
            testsupport::ClickArrow(upDown, false);
            testsupport::ClickArrow(upDown, false);
            EXPECT_EQ(box->text().toInt(), a.start - 1);
        }
    }
}

}  // namespace
}  // namespace calcforms
