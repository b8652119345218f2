// Every up-down of the program clicked with the mouse on its arrows: the upper arrow raises the number in
// its box by one, the lower arrow lowers it, whatever blanks stand before the number.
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
            // A blank before the number, a wide one too, is read past as a save reads it (where the box has
            // room for both).
            for (const QString& blank : {QStringLiteral("\u3000"), QStringLiteral("\u00a0")}) {
                const QString text = blank + QString::number(a.start);
                if (text.size() > box->maxLength()) continue;
                box->setText(text);
                testsupport::ClickArrow(upDown, true);
                EXPECT_EQ(box->text().toInt(), a.start + 1) << box->text().toStdString();
            }
        }
    }
}

// A number typed beyond an up-down's range, however long, or no number at all, steps from the nearer end of
// the range: never into some other value (a long number read as a 32-bit one wraps). (The time boxes hold
// two digits.)
TEST_F(UpDownsTest, ANumberBeyondTheRangeStepsFromItsNearerEnd) {
    struct Bound {
        QString upDown, box;
        int min, max;
    };
    struct Case {
        const char* typed;
        bool upper;
        bool toMax;  // the box then holds the range's maximum (else one above its minimum or the minimum)
    };
    const Case cases[] = {{"99999999999", true, true},  {"2147483647", true, true},
                          {"4294967297", false, true},  {"-99999999999", false, false},
                          {"-2147483649", true, false}, {"", true, false}};
    const std::vector<Bound> card{{"UpDown2", "txtYear", 1900, 2999}, {"UpDown1", "txtMonth", 1, 12}};
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        std::vector<Bound> bounds;
    } windows[] = {
        {"frmCalSu", [] { return new frmCalSu; }, card},
        {"frmMCard", [] { return new frmMCard; }, card},
        {"frmMake", [] { return new frmMake; }, {{"UpDown1", "txtMonth", 1, 12}}},
        {"frmSetDate", [] { return new frmSetDate; }, {{"updDate_0", "txtDate_0", 2000, 2099}}},
    };
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> form(w.make());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get())) << w.name;
        for (const Bound& b : w.bounds) {
            auto* upDown = requireChild<QWidget>(form.get(), b.upDown);
            auto* box = requireChild<QLineEdit>(form.get(), b.box);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(w.name) + " " + b.box.toStdString() + " " + c.typed);
                box->setText(QString::fromLatin1(c.typed));
                testsupport::ClickArrow(upDown, c.upper);
                const int expected = c.toMax ? (c.upper ? b.max : b.max - 1) : (c.upper ? b.min + 1 : b.min);
                EXPECT_EQ(box->text().toInt(), expected) << box->text().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace calcforms
