#include <gtest/gtest.h>

#include <QLineEdit>
#include <climits>

#include "support/MsgBoxRecorder.h"
#include "ui/MsgBox.h"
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
        // The blanks of a key: wide and no-break ones too, as an input method or a copied cell gives them.
        {"\u30007", 0, 59, 7},
        {"7\u00a0", 0, 59, 7},
        {"\u20037\u202f", 0, 59, 7},
        {"7\u3000 8", 0, 100, {}},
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

// A box that tells apart a number out of its range from a text that is no number (a sign included, where
// the range has no room for one): one message for each, the box then selected for the next entry; a number
// in range is taken without a word, blanks at its ends aside (wide ones too). Digits are out of range
// however many they are, beyond what any integer holds too; blanks alone are an empty box.
TEST(NumberBox, ARangeBoxTellsANumberOutOfRangeApartFromNoNumber) {
    const QString none = ui::NotWholeNumberText(QStringLiteral("地址"));
    const QString range = QStringLiteral("地址应在1到255之间！");
    const struct Case {
        const char* text;
        std::optional<int> value;
        QString told;
        int low = 1;
        std::optional<int> ifEmpty = std::nullopt;
    } cases[] = {
        {"7", 7, {}},
        {" 255 ", 255, {}},
        {"8　", 8, {}},
        {"　8", 8, {}},
        {" 8\t", 8, {}},
        {"3x", {}, none},
        {"1l", {}, none},
        {"1.5", {}, none},
        {"3.", {}, none},
        {"1e99", {}, none},
        {"-", {}, none},
        {"", {}, none},
        {"　", {}, none},
        {"　", 0, {}, 1, 0},
        {"- 5", {}, none},
        {"0", {}, range},
        {"256", {}, range},
        {"-5", {}, none},
        {"99999999999999", {}, range},
        {"99999999999999999999999999", {}, range},
        {"-50", {}, range, -10},
        {"-5", -5, {}, -10},
        {"-99999999999999999999999999", {}, range, -10},
    };
    QLineEdit box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::MsgBoxRecorder boxes;
        box.setText(QString::fromUtf8(c.text));
        box.deselect();
        EXPECT_EQ(ui::ReadNumberBox(&box, c.low, 255, none, range, QStringLiteral("T"), c.ifEmpty), c.value);
        if (c.told.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.told);
        EXPECT_EQ(box.selectedText(), box.text());
    }
    EXPECT_EQ(none, QStringLiteral("地址只能输入整数，不能输入小数、字母或其他字符！"));
}

}  // namespace
