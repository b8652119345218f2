/*
 * Checks the input helpers: month lengths, the hour, minute and date-range checks with their
 * message boxes, keystroke filtering, selecting combo entries, moving focus on Enter, and locking
 * a form with the wait cursor. Message boxes are recorded in the fixture's boxes rather than
 * shown. Each case clears boxes first, so the count afterwards is exactly what the helper raised.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ShellTest.h"
#include "shell/modPub.h"

using InputHelpers = ShellTest;

// Years divisible by 100 are leap years only when divisible by 400, so 1900 and 2100 have a 28-day
// February and 2000 has 29 days.
TEST_F(InputHelpers, DaysInMonthFollowsTheGregorianRule) {
    struct Case {
        int16_t year, month, days;
    } cases[] = {
        {2000, 2, 29}, {1900, 2, 28},  {2003, 2, 28},  {2004, 2, 29},  {2100, 2, 28},
        {2024, 1, 31}, {2024, 4, 30},  {2024, 6, 30},  {2024, 7, 31},  {2024, 8, 31},
        {2024, 9, 30}, {2024, 10, 31}, {2024, 11, 30}, {2024, 12, 31},
    };
    for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST_F(InputHelpers, HourAndMinuteChecksWithTheirFixedMessages) {
    const QString hourMsg = QStringLiteral("不合法的小时数，合法的小时范围为0-23");
    // The expected minute message is compared word for word as written.
    const QString minuteMsg = QStringLiteral("不合法的分钟数，合法的小时范围为0-59");
    struct Case {
        const char* text;
        bool hour;  // else minute
        bool ok;
    } cases[] = {
        // The whole text is the number: no leading digits, no rounding, no sign; blanks at the ends aside.
        {"", true, true},     {"7a", true, false},    {"23", true, true},    {"0", true, true},
        {" 5", true, true},   {"22.5", true, false},  {"23.5", true, false}, {"24", true, false},
        {"-1", true, false},  {"99999", true, false}, {"abc", true, false},  {"59", false, true},
        {"60", false, false}, {"59.5", false, false}, {"", false, true},     {"-0.4", false, false},
        {"1l", true, false},  {"5\n", false, true},   {"075", false, false}, {"3x", false, false},
    };
    QLineEdit box;
    for (const Case& c : cases) {
        // Clearing the recorder for each case lets the count below be checked against exactly 0 or
        // 1.
        boxes.Clear();
        box.setText(QString::fromUtf8(c.text));
        const bool ok = c.hour ? CheckHourText(&box) : CheckMinuteText(&box);
        EXPECT_EQ(ok, c.ok) << c.text << (c.hour ? " hour" : " minute");
        // The checks only read the box; they never correct or clear its text.
        EXPECT_EQ(box.text(), QString::fromUtf8(c.text)) << "the box is never changed";
        if (c.ok) {
            EXPECT_EQ(boxes.Count(), 0) << c.text;
        } else {
            // Each failed check raises exactly one information box with an OK button, titled 系统提示,
            // whose prompt depends on whether the hour or the minute was being checked.
            ASSERT_EQ(boxes.Count(), 1) << c.text;
            EXPECT_EQ(boxes.Last().prompt, c.hour ? hourMsg : minuteMsg);
            EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
            EXPECT_EQ(boxes.Last().buttons, ui::vbInformation | ui::vbOKOnly);
        }
    }
}

// An empty date on either side fails with one message, and a start date later than the end date
// fails with another. Equal dates pass. Each failure shows one information box titled 检查日期.
TEST_F(InputHelpers, DateRangeCheck) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;  // nullptr: passes
    } cases[] = {
        {"2024-03-01", "2024-03-01", nullptr},
        {"2024-03-01", "2024-03-31", nullptr},
        {"2024-03-01", "", "日期不能为空!"},
        {"", "2024-03-01", "日期不能为空!"},
        {"2024-04-01", "2024-03-31", "起始日期不能大于截止日期!"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        EXPECT_EQ(CheckDateRange(c.from, c.to), c.message == nullptr) << c.from << ".." << c.to;
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.Last().title, QStringLiteral("检查日期"));
            EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
        } else {
            EXPECT_EQ(boxes.Count(), 0);
        }
    }
}

// A key in the allowed set comes back unchanged, and matching ignores case, so 'a' passes "ABC"
// and keeps its own case. Backspace (8) passes only when the flag allows it. Every other key,
// including space and 0, gives 0 and exactly one beep.
TEST_F(InputHelpers, FilterKeyAsciiKeepsAllowedKeysAndBeepsAtOthers) {
    struct Case {
        int16_t key;
        const char* allowed;
        bool backspace;
        int16_t result;
    } cases[] = {
        {'5', "0123456789", true, '5'}, {8, "0123456789", true, 8}, {'a', "0123456789", true, 0},
        {8, "0123456789", false, 0},    {'a', "ABC", false, 'a'},   {'C', "abc", false, 'C'},
        {' ', "0123456789", true, 0},   {0, "0123456789", true, 0},
    };
    for (const Case& c : cases) {
        testsupport::BeepCounter beeps;
        // The key goes through a local variable because FilterKeyAscii takes an int16_t lvalue.
        int16_t key = c.key;
        EXPECT_EQ(FilterKeyAscii(key, c.allowed, c.backspace), c.result) << c.key;
        EXPECT_EQ(beeps.Count(), c.result == 0 ? 1 : 0) << c.key;
    }
}

// Matches the absolute value of each entry's data against the argument and selects the first
// match, so 7 selects the -7 entry at index 1. A negative argument or a value with no match leaves
// nothing selected (-1).
TEST_F(InputHelpers, SelectComboByItemDataComparesAbsoluteValues) {
    QComboBox combo;
    combo.addItem("a", 3);
    combo.addItem("b", -7);
    combo.addItem("c", 7);
    SelectComboByItemData(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), 1);  // the first whose absolute value matches
    SelectComboByItemData(&combo, 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    SelectComboByItemData(&combo, -7);  // no absolute value is negative
    EXPECT_EQ(combo.currentIndex(), -1);
    SelectComboByItemData(&combo, 99);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Entries are trimmed before the comparison, but the searched text is not, and case counts. When
// nothing matches, the selection becomes -1.
TEST_F(InputHelpers, SelectComboByTextTrimsTheEntriesOnly) {
    QComboBox combo;
    combo.addItems({"生产部", "  财务部  ", "Admin"});
    SelectComboByText(&combo, "财务部");
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboByText(&combo, "  财务部  ");
    EXPECT_EQ(combo.currentIndex(), -1);
    SelectComboByText(&combo, "admin");  // case counts
    EXPECT_EQ(combo.currentIndex(), -1);
    SelectComboByText(&combo, "Admin");
    EXPECT_EQ(combo.currentIndex(), 2);
}

TEST_F(InputHelpers, EnterMovesToTheNextControlAndFocusSelectsAll) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit("公司");
    auto* second = new QLineEdit("地址");
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    // Focus moves only in an active window, so the test waits for activation before checking where
    // focus is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);

    // Any key other than 13 leaves focus where it is. In both cases the key variable comes back
    // unchanged.
    int16_t other = 27;
    EnterToTab(other);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(other, 27);

    int16_t enter = 13;
    EnterToTab(enter);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(enter, 13);

    // The selection is cleared first so that the selected text below can only come from
    // SelectAllText.
    second->deselect();
    SelectAllText(second);
    EXPECT_EQ(second->selectedText(), QStringLiteral("地址"));
}

// DisableForm turns the form off and shows the wait cursor; EnableForm turns it back on with the
// arrow cursor.
TEST_F(InputHelpers, DisableFormLocksWithTheHourglass) {
    QWidget form;
    DisableForm(&form);
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EnableForm(&form);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}
