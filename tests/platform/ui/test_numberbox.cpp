#include <gtest/gtest.h>

#include <climits>

#include "ui/NumberBox.h"

namespace {

// The whole text is the number or there is none: never the leading digits, never a number moved into the
// range; blanks and line ends at the ends aside.
TEST(NumberBox, WholeNumberTakesTheWholeTextOrNothing) {
    struct Case {
        const char* text;
        int low, high;
        std::optional<int> value;
    } cases[] = {
        {"3", 1, 12, 3},
        {" 12 ", 1, 12, 12},
        {"12\n", 1, 12, 12},
        {"\t7\r\n", 0, 59, 7},
        {"007", 0, 59, 7},
        {"0", 0, 59, 0},
        {"1l", 1, 12, {}},
        {"2O26", 1, 9999, {}},
        {"3x", 0, 100, {}},
        {"x3", 0, 100, {}},
        {"3 4", 0, 100, {}},
        {"3.0", 0, 100, {}},
        {"3.5", 0, 100, {}},
        {"1e2", 0, 1000, {}},
        {"0x10", 0, 100, {}},
        {"+5", 0, 100, {}},
        {"-5", 0, 100, {}},
        {"-5", -10, 10, -5},
        {"-", -10, 10, {}},
        {"--5", -10, 10, {}},
        {"99999", 0, 32767, {}},
        {"32767", 0, 32767, 32767},
        {"75", 0, 59, {}},
        {"255", 1, 255, 255},
        {"300", 1, 255, {}},
        {"0", 1, 255, {}},
        {"", 0, 10, {}},
        {"   ", 0, 10, {}},
        {"99999999999999999999", INT_MIN, INT_MAX, {}},
        {"１２", 0, 100, {}},  // full-width digits are no digits the boxes take
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::WholeNumber(QString::fromUtf8(c.text), c.low, c.high), c.value)
            << c.text << " in " << c.low << ".." << c.high;
}

TEST(NumberBox, DecimalNumberTakesOneNumberWithAtMostOnePoint) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"8", 8},    {"7.50", 7.5},    {"-0.5", -0.5}, {".5", 0.5}, {"5.", 5},  {" 3 \n", 3},
        {"3x", {}},  {"8 or 1=1", {}}, {"1.2.3", {}},  {".", {}},   {"-", {}},  {"", {}},
        {"1e5", {}}, {"inf", {}},      {"nan", {}},    {"+3", {}},  {"3-", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::DecimalNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace
