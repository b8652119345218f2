#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "QueryTest.h"
#include "shell/frmRiLi.h"
#include "shell/modKao.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/Controls.h"

using testsupport::requireChild;

namespace {

constexpr uint32_t kBlue = 0xFF0000;

// A calendar shown (not modal) at a date, as the opener leaves it before the modal show.
struct Calendar {
    explicit Calendar(const QString& inDate) {
        w.InDate = inDate;
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        grid = requireChild<grid::FlexGrid>(&w, "msfGrid");
        year = requireChild<QLineEdit>(&w, "txtYear");
        month = requireChild<QLineEdit>(&w, "txtMonth");
    }
    int SelectedDay() const { return grid->TextMatrix(grid->Row(), grid->Col()).toInt(); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }
    frmRiLi w;
    grid::FlexGrid* grid;
    QLineEdit* year;
    QLineEdit* month;
};

// The month the grid shows: every cell of rows 1 to 6 as the day it holds, 0 for an empty cell.
std::vector<int> Cells(const grid::FlexGrid* g) {
    std::vector<int> out;
    for (int r = 1; r <= 6; ++r)
        for (int c = 0; c < 7; ++c) out.push_back(g->TextMatrix(r, c).toInt());
    return out;
}

// Picks day d of year y, month m in the calendar window w (the modal one) and confirms with OK.
void PickInCalendar(QWidget* w, int y, int m, int d) {
    requireChild<QLineEdit>(w, "txtYear")->setText(QString::number(y));
    requireChild<QLineEdit>(w, "txtMonth")->setText(QString::number(m));
    auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
    const auto [row, col] = CellOf(g, QString::number(d));
    ASSERT_GE(row, 1);
    ClickCell(g, row, col);
    requireChild<QToolButton>(w, "ImgOk")->click();
}

}  // namespace

TEST(Calendar, MonthsStartInTheirWeekdayColumnAndHoldTheirDays) {
    const struct {
        const char* inDate;
        int year, month, firstColumn, days;
    } cases[] = {
        {"2003-02-15", 2003, 2, 6, 28},  // begins on a Saturday: day 1 is the last cell of row 1
        {"2024-09-01", 2024, 9, 0, 30},  // begins on a Sunday
        {"2026-02-10", 2026, 2, 0, 28},  // four full weeks, rows 5 and 6 empty
        {"2024-02-29", 2024, 2, 4, 29},  // leap day
        {"2020-08-31", 2020, 8, 6, 31},  // needs the sixth row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inDate);
        Calendar cal(QString::fromLatin1(c.inDate));
        EXPECT_EQ(cal.year->text(), QString::number(c.year));
        EXPECT_EQ(cal.month->text(), QString::number(c.month));
        std::vector<int> expected(42, 0);
        for (int k = 1; k <= c.days; ++k) expected[c.firstColumn + k - 1] = k;
        EXPECT_EQ(Cells(cal.grid), expected);
        // The opened day is the current cell, painted blue, and the only blue one.
        const int day = QDate::fromString(QString::fromLatin1(c.inDate), Qt::ISODate).day();
        EXPECT_EQ(cal.SelectedDay(), day);
        int blue = 0;
        for (int r = 1; r <= 6; ++r)
            for (int col = 0; col < 7; ++col)
                if (cal.grid->CellBackColorShown(r, col) == ui::VbColor(kBlue)) ++blue;
        EXPECT_EQ(blue, 1);
        EXPECT_EQ(cal.grid->CellBackColorShown(cal.grid->Row(), cal.grid->Col()), ui::VbColor(kBlue));
    }
    // The weekday captions, Sunday first.
    Calendar cal("2003-02-15");
    QStringList captions;
    for (int c = 0; c < 7; ++c) captions << cal.grid->TextMatrix(0, c);
    EXPECT_EQ(captions.join(""), QStringLiteral("日一二三四五六"));
    EXPECT_EQ(cal.grid->Row(), 3);  // 15 February 2003
    EXPECT_EQ(cal.grid->Col(), 6);
    EXPECT_EQ(CellOf(cal.grid, "28"), std::make_pair(5, 5));
    testsupport::SaveScreenshot(&cal.w, "frmRiLi");
}

TEST(Calendar, EmptyOrUnreadableDateOpensToday) {
    const QDate today = QDate::currentDate();
    for (const char* in : {"", "   ", "not a date", "2023-02-30"}) {
        SCOPED_TRACE(in);
        Calendar cal(QString::fromLatin1(in));
        EXPECT_EQ(cal.year->text(), QString::number(today.year()));
        EXPECT_EQ(cal.month->text(), QString::number(today.month()));
        EXPECT_EQ(cal.SelectedDay(), today.day());
    }
}

TEST(Calendar, FromThe31stA30DayMonthSelectsThe30th) {
    Calendar cal("2024-03-31");
    ASSERT_EQ(cal.SelectedDay(), 31);
    cal.month->setText("4");                     // typed
    EXPECT_EQ(cal.grid->TextMatrix(1, 1), "1");  // April 2024 begins on a Monday
    EXPECT_EQ(cal.SelectedDay(), 30);
    EXPECT_EQ(std::make_pair(cal.grid->Row(), cal.grid->Col()), CellOf(cal.grid, "30"));
    // The 30th is now the day: May keeps it.
    cal.Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(cal.month->text(), "5");
    EXPECT_EQ(cal.SelectedDay(), 30);
    // February of a leap year: the 29th; the spinner drives the box.
    requireChild<QScrollBar>(&cal.w, "VScrollMonth")->setValue(2);
    EXPECT_EQ(cal.month->text(), "2");
    EXPECT_EQ(cal.SelectedDay(), 29);
    EXPECT_EQ(cal.grid->CellBackColorShown(cal.grid->Row(), cal.grid->Col()), ui::VbColor(kBlue));
    int blue = 0;
    for (int r = 1; r <= 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (cal.grid->CellBackColorShown(r, c) == ui::VbColor(kBlue)) ++blue;
    EXPECT_EQ(blue, 1);
}

TEST(Calendar, PageKeysStepMonthAndYearWithinTheirRanges) {
    Calendar cal("2024-12-05");
    cal.Key(Qt::Key_PageUp, Qt::ControlModifier);  // December: no wrap into January
    EXPECT_EQ(cal.month->text(), "12");
    EXPECT_EQ(cal.year->text(), "2024");
    cal.Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(cal.year->text(), "2025");
    cal.Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(cal.month->text(), "11");
    EXPECT_EQ(cal.grid->TextMatrix(1, 6), "1");  // November 2025 begins on a Saturday
    cal.Key(Qt::Key_PageDown);                   // without Ctrl or Shift: nothing
    EXPECT_EQ(cal.month->text(), "11");
    EXPECT_EQ(cal.year->text(), "2025");

    Calendar jan("1919-01-10");
    jan.Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(jan.month->text(), "1");
    jan.Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(jan.year->text(), "1919");
}

TEST(Calendar, BoxesTakeDigitsAndRedrawOnlyForAFullYear) {
    Calendar cal("2024-05-15");
    const std::vector<int> may = Cells(cal.grid);
    cal.year->setFocus();
    cal.year->selectAll();
    QTest::keyClicks(cal.year, "2x0");
    EXPECT_EQ(cal.year->text(), "20");  // letters do not pass
    EXPECT_EQ(Cells(cal.grid), may);    // fewer than four characters: the grid stays
    QTest::keyClicks(cal.year, "25");
    EXPECT_EQ(cal.year->text(), "2025");
    EXPECT_EQ(cal.grid->TextMatrix(1, 4), "1");  // May 2025 begins on a Thursday
    EXPECT_EQ(requireChild<QScrollBar>(&cal.w, "VScrollYear")->value(), 2025);

    // Up in the year box counts up; the arrow also hands the focus to the day grid.
    cal.year->setFocus();
    QTest::keyClick(cal.year, Qt::Key_Up);
    EXPECT_EQ(cal.year->text(), "2026");
    EXPECT_EQ(QApplication::focusWidget(), cal.grid);

    // A month that does not exist shows no days and cannot be confirmed.
    cal.month->setText("13");
    EXPECT_EQ(Cells(cal.grid), std::vector<int>(42, 0));
    testsupport::BeepCounter beeps;
    requireChild<QToolButton>(&cal.w, "ImgOk")->click();
    EXPECT_TRUE(cal.w.isVisible());
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_TRUE(cal.w.RetDate.isEmpty());
}

TEST(Calendar, EmptyCellsAndCaptionsKeepTheDayAndClicksOrKeysPickOne) {
    Calendar cal("2003-02-15");
    ClickCell(cal.grid, 1, 0);  // before the 1st
    EXPECT_EQ(cal.SelectedDay(), 15);
    ClickCell(cal.grid, 6, 3);  // after the 28th
    EXPECT_EQ(cal.SelectedDay(), 15);
    QTest::mouseClick(cal.grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cal.grid->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(cal.SelectedDay(), 15);
    EXPECT_EQ(cal.grid->RowSel(), cal.grid->Row());
    EXPECT_EQ(cal.grid->ColSel(), cal.grid->Col());

    const auto [r20, c20] = CellOf(cal.grid, "20");
    ClickCell(cal.grid, r20, c20);
    EXPECT_EQ(cal.SelectedDay(), 20);
    EXPECT_EQ(cal.grid->CellBackColorShown(r20, c20), ui::VbColor(kBlue));
    EXPECT_NE(cal.grid->CellBackColorShown(3, 6), ui::VbColor(kBlue));  // the 15th is white again

    // Arrow keys walk the days; up from the first week stays in the month.
    cal.grid->setFocus();
    QTest::keyClick(cal.grid, Qt::Key_Right);
    EXPECT_EQ(cal.SelectedDay(), 21);
    cal.grid->SetRow(1);  // the 1st (Saturday)
    cal.grid->SetCol(6);
    QTest::keyClick(cal.grid, Qt::Key_Left);  // the 31st of January is not in this month
    EXPECT_EQ(cal.SelectedDay(), 21);

    QTest::keyClick(cal.grid, Qt::Key_Return);
    EXPECT_FALSE(cal.w.isVisible());
    EXPECT_EQ(cal.w.RetDate, "2003-02-21");

    // A double-click confirms the day under it.
    Calendar again("2003-02-15");
    const auto [r9, c9] = CellOf(again.grid, "9");
    const QRect rect = again.grid->visualRect(again.grid->Model()->index(r9 - 1, c9));
    QTest::mouseClick(again.grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(again.grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_FALSE(again.w.isVisible());
    EXPECT_EQ(again.w.RetDate, "2003-02-09");
}

TEST(Calendar, OutDateWritesOnlyAConfirmedDate) {
    frmRiLi ok;
    ok.InDate = "2024-05-10";
    testsupport::ModalDriver pick([](QWidget* w) { PickInCalendar(w, 2024, 6, 3); });
    QString text = "unchanged";
    EXPECT_TRUE(ok.OutDate(text));
    EXPECT_EQ(text, "2024-06-03");
    EXPECT_TRUE(pick.Done());

    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        frmRiLi cal;
        cal.InDate = "2024-05-10";
        testsupport::ModalDriver leave([way](QWidget* w) {
            if (way == 0) requireChild<QToolButton>(w, "ImgCancel")->click();
            if (way == 1) QTest::keyClick(w, Qt::Key_Escape);
            if (way == 2) w->close();
        });
        QString kept = "2000-01-01";
        EXPECT_FALSE(cal.OutDate(kept));
        EXPECT_EQ(kept, "2000-01-01");
        EXPECT_TRUE(cal.RetDate.isEmpty());
        EXPECT_TRUE(leave.Done());
    }
}

TEST(Calendar, PickDateOpensBelowTheBoxAtItsDate) {
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QLineEdit(" 2003-02-15 ", &form);
    layout->addWidget(box);
    form.show();
    QPoint calendarAt;
    int openedDay = 0;
    QString openedMonth;
    testsupport::ModalDriver pick([&](QWidget* w) {
        calendarAt = w->pos();
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        openedDay = g->TextMatrix(g->Row(), g->Col()).toInt();
        openedMonth = requireChild<QLineEdit>(w, "txtYear")->text() + "-" +
                      requireChild<QLineEdit>(w, "txtMonth")->text();
        PickInCalendar(w, 2003, 3, 1);
    });
    PickDate(box, &form, nullptr, nullptr);
    EXPECT_TRUE(pick.Done());
    EXPECT_EQ(openedMonth, "2003-2");
    EXPECT_EQ(openedDay, 15);
    EXPECT_EQ(calendarAt, box->mapToGlobal(QPoint(0, box->height())));
    EXPECT_EQ(box->text(), "2003-03-01");

    testsupport::ModalDriver cancel([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    PickDate(box, &form, nullptr, nullptr);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(box->text(), "2003-03-01");
}
