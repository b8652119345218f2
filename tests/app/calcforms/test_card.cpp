// The personal attendance card and its dialog: checks of the entry, the day grid and the month's totals.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "CalcFormsTest.h"
#include "calc/frmMCard.h"
#include "calc/frmMake.h"
#include "grid/FlexGrid.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "shell/LockWait.h"
#include "support/Arrows.h"
#include "support/DatabaseHeld.h"
#include "support/ModalDriver.h"
#include "support/ModalWatch.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

class Card : public FormTest {
protected:
    QLineEdit* Box(QWidget* w, const char* name) {
        return requireChild<QLineEdit>(w, QString::fromLatin1(name));
    }
    QString Total(QWidget* w, const char* name) {
        return requireChild<QLabel>(w, QString::fromLatin1(name))->text();
    }
    void Enter(QWidget* w, const QString& id, const QString& year, const QString& month) {
        Box(w, "txtEmpID")->setText(id);
        Box(w, "txtYear")->setText(year);
        Box(w, "txtMonth")->setText(month);
    }
    // The window shown and active with the card of `emp` for March 2004 built by 统计: his first day starts
    // at 08:02, his month has 22 working days.
    void ShowBuilt(frmMCard& card, const QString& emp) {
        card.show();
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        Enter(&card, emp, "2004", "3");
        QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
        ASSERT_EQ(card.Grid()->TextMatrix(1, 1), "08:02");
        ASSERT_EQ(Total(&card, "lblWorks"), "22");
    }
    // Types over the number box as a user does.
    static void TypeNumber(QLineEdit* id, const QString& text) {
        QTest::mouseClick(id, Qt::LeftButton);
        QTest::keyClick(id, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(id, text);
    }
};

TEST_F(Card, RefusesAMissingEmployeeYearOrMonth) {
    frmMCard card;
    card.show();
    struct Case {
        QString id, year, month;
        QString message;
        const char* focus;
    };
    const Case cases[] = {{" ", "2004", "2", "员工编号不能为空，请输入！", "txtEmpID"},
                          {"001", "abc", "x", "请输入正确的统计年份", "txtYear"},
                          {"001", "2004", "0", "请输入正确的统计月份", "txtMonth"},
                          {"001", "2004", "13", "请输入正确的统计月份", "txtMonth"},
                          {"001", "99999", "1", "请输入正确的统计年份", "txtYear"}};
    for (const Case& c : cases) {
        Enter(&card, c.id, c.year, c.month);
        boxes.Clear();
        card.BuildMonthCard();
        ASSERT_EQ(boxes.Count(), 1) << c.message.toStdString();
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(card.focusWidget(), Box(&card, c.focus));
        EXPECT_EQ(card.Grid()->Rows(), 1);
    }
}

TEST_F(Card, ShowsEveryDayOfTheMonthAndTheMonthlyTotals) {
    KQ("001", "2004-02-02", "上班", {"08:01", "12:00", "13:00", "17:30"});
    KQ("001", "2004-02-29", "出差", {"取消考勤", "", "", "", "", "", "18:00", "20:00"});
    KQ("002", "2004-02-03", "上班", {"09:00"});
    MTJ("001", 2004, 2, "F_WK_Days=20, F_JBX_Hours=1.5, F_CD_Num=3, F_QT_Days=2");
    frmMCard card;
    card.resize(800, 500);
    card.show();
    EXPECT_EQ(Total(&card, "lblWorks"), "0");
    Enter(&card, "001", "2004", "2");
    card.BuildMonthCard();
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    grid::FlexGrid* g = card.Grid();
    ASSERT_EQ(g->Rows(), 30);
    EXPECT_EQ(g->TextMatrix(1, 0), "1");
    EXPECT_EQ(g->TextMatrix(1, 1), "");
    EXPECT_EQ(g->TextMatrix(2, 1), "08:01");
    EXPECT_EQ(g->TextMatrix(2, 4), "17:30");
    EXPECT_EQ(g->TextMatrix(3, 1), "");  // another employee's day
    EXPECT_EQ(g->TextMatrix(29, 0), "29");
    EXPECT_EQ(g->TextMatrix(29, 1), "取消考勤");
    EXPECT_EQ(g->TextMatrix(29, 8), "20:00");
    EXPECT_EQ(Total(&card, "lblWorks"), "20");
    EXPECT_EQ(Total(&card, "lblJBX"), "1.5");
    EXPECT_EQ(Total(&card, "lblCDNum"), "3");
    EXPECT_EQ(Total(&card, "lblOther"), "2");
    EXPECT_EQ(Total(&card, "lblKG"), "0");
    testsupport::SaveScreenshot(&card, "frmMCard");

    // A month without statistics: the days as they are, every total 0.
    Enter(&card, "001", "2004", "4");
    card.BuildMonthCard();
    EXPECT_EQ(g->Rows(), 31);
    EXPECT_EQ(Total(&card, "lblWorks"), "0");
    EXPECT_EQ(Total(&card, "lblJBX"), "0");
}

// A day or a month total with a value that cannot be read: the card shows every day and the totals it
// can read (a day's times are texts, read as stored), leaves the unreadable total without a figure, and
// names the day or month and the column; the card built before under another heading is not left.
TEST_F(Card, ADayOrTotalThatCannotBeReadIsNamedAndTheRestIsShown) {
    KQ("002", "2004-02-03", "上班", {"09:00"});
    MTJ("002", 2004, 2, "F_WK_Days=19");
    struct Case {
        const char* what;
        QString sql;    // makes a value of 001's February unreadable
        QString named;  // the message's line
        QString late;   // the month's late count as shown
    };
    const Case cases[] = {
        {"a day's late count over its 16-bit column", "update T_KQ set F_CDNum=70000 where F_EmpID='001'",
         "2004-02-02：溢出（F_CDNum）", "3"},
        {"a day's field-work mark over its 16-bit column", "update T_KQ set F_IsWQ=70000 where F_EmpID='001'",
         "2004-02-02：溢出（F_IsWQ）", "3"},
        {"the month's late count over its 32-bit column",
         "update T_MTJ set F_CD_Num=10000000000 where F_EmpID='001'", "2004年2月统计：溢出（F_CD_Num）", ""},
    };
    frmMCard card;
    card.resize(800, 500);
    card.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from T_KQ where F_EmpID='001'");
        Exec("delete from T_MTJ where F_EmpID='001'");
        KQ("001", "2004-02-02", "上班", {"08:01", "12:00"});
        MTJ("001", 2004, 2, "F_WK_Days=20, F_CD_Num=3");
        Exec(c.sql);
        // 002's card first, so a card left standing would show.
        Enter(&card, "002", "2004", "2");
        QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
        ASSERT_EQ(card.Grid()->Rows(), 30);
        ASSERT_EQ(Total(&card, "lblWorks"), "19");
        boxes.Clear();
        Enter(&card, "001", "2004", "2");
        QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt,
                  "读取数据未成功！\r\n\r\n以下考勤记录有数据无法读取，其余内容已全部列出：\r\n" + c.named +
                      "\r\n\r\n该记录由计算生成，可重新计算或删除该记录。");
        grid::FlexGrid* g = card.Grid();
        EXPECT_EQ(g->Rows(), 30);
        EXPECT_EQ(g->TextMatrix(2, 1) + "|" + g->TextMatrix(2, 2) + "|" + g->TextMatrix(3, 1),
                  "08:01|12:00|");
        EXPECT_EQ(Total(&card, "lblWorks"), "20");
        EXPECT_EQ(Total(&card, "lblCDNum"), c.late);
    }
}

// A daily row dated another way (another program wrote it) is found by no day of the card: it is named with
// its date as stored, the rest of the card shown, and never left to look like a day without swipes. A row of
// another month so dated is not this card's.
TEST_F(Card, ADailyRowDatedAnotherWayIsNamed) {
    struct Case {
        QString stored;  // the odd row's F_Date; "NULL" for none
        QString named;   // the message's line; empty: no message
    };
    const Case cases[] = {
        {"'2026-12-11 '", "“2026-12-11 ”：不是日期（F_Date）"},
        {"'2026-12-3'", "“2026-12-3”：不是日期（F_Date）"},
        {"'2026/12/11'", "“2026/12/11”：不是日期（F_Date）"},
        {"NULL", "（没有日期）：不是日期（F_Date）"},
        {"'2026-11-05 '", ""},
    };
    frmMCard card;
    card.resize(800, 500);
    card.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        Exec("delete from T_KQ");
        KQ("001", "2026-12-02", "上班", {"08:01"});
        const int odd = KQ("001", "2026-12-20", "上班", {"07:58", "17:03"});
        conn.ExecuteNative(QStringLiteral("update T_KQ set F_Date=%1 where F_ID=%2").arg(c.stored).arg(odd));
        Enter(&card, "001", "2026", "12");
        boxes.Clear();
        QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
        if (c.named.isEmpty()) {
            EXPECT_EQ(Prompts(), QStringList{});
        } else {
            EXPECT_EQ(
                Prompts(),
                QStringList{"读取数据未成功！\r\n\r\n以下考勤记录有数据无法读取，其余内容已全部列出：\r\n" +
                            c.named + "\r\n\r\n该记录由计算生成，可重新计算或删除该记录。"});
        }
        ASSERT_EQ(card.Grid()->Rows(), 32);
        EXPECT_EQ(card.Grid()->TextMatrix(2, 1), "08:01");
    }
}

// Hours as a clerk reads them, at most two decimals, whatever the stored sum holds; counts stay whole.
TEST_F(Card, HoursShowAtMostTwoDecimals) {
    MTJ("001", 2004, 2,
        "F_WK_Days=20, F_JB_Hours=37.25001, F_JBX_Hours=12.41667, F_JBP_Hours=24.83334, F_QJ_Hours=0.5, "
        "F_CD_Minute=40000");
    frmMCard card;
    card.show();
    Enter(&card, "001", "2004", "2");
    QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_EQ(Total(&card, "lblJBHours"), "37.25");
    EXPECT_EQ(Total(&card, "lblJBX"), "12.42");
    EXPECT_EQ(Total(&card, "lblJBP"), "24.83");
    EXPECT_EQ(Total(&card, "lblQJHours"), "0.5");
    EXPECT_EQ(Total(&card, "lblWorks"), "20");
    EXPECT_EQ(Total(&card, "lblCDMinute"), "40000");
}

// Leaving the box looks the number up; a number no employee has stays for the user to correct, and no
// name or department is shown for it.
TEST_F(Card, LeavingTheIdBoxLooksTheEmployeeUp) {
    frmMCard card;
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    Box(&card, "txtEmpID")->setFocus();
    Box(&card, "txtEmpID")->setText("003");
    Box(&card, "txtYear")->setFocus();
    EXPECT_EQ(Box(&card, "txtEmpName")->text(), "王五");
    EXPECT_EQ(Box(&card, "txtDept")->text(), "财务部");
    Box(&card, "txtEmpID")->setFocus();
    Box(&card, "txtEmpID")->setText("404");
    Box(&card, "txtYear")->setFocus();
    EXPECT_EQ(Box(&card, "txtEmpID")->text(), "404");
    EXPECT_EQ(Box(&card, "txtEmpName")->text(), "");
    EXPECT_EQ(Box(&card, "txtDept")->text(), "");
    EXPECT_EQ(boxes.Count(), 0);
}

// 统计 by its mnemonic and 打印 by F9 leave the focus in the number box: the number typed over the one
// looked up is taken first, as leaving the box does. The card built and printed is that employee's, under
// his own name and department. A number no employee has is told and kept, and nothing is built or printed.
TEST_F(Card, AKeyBuildsAndPrintsTheCardOfTheNumberTypedWithoutLeavingTheBox) {
    Exec("insert into T_Dept(F_ID,F_Name) values(3,'IT')");
    Emp("E06", "孙八", "IT", 1);
    Emp("E07", "周九", "生产部", 1);
    KQ("E06", "2026-12-01", "上班", {"08:00", "17:00"});
    KQ("E07", "2026-12-01", "上班", {"22:00", "06:00"});
    MTJ("E06", 2026, 12, "F_WK_Days=20");
    MTJ("E07", 2026, 12, "F_WK_Days=9, F_KG_Days=12");
    const QString pdf = folder->Path("card.pdf");
    int jobs = 0;
    olvaster::SetPrinterOpener([&](const olvaster::PrinterRequest& r) {
        ++jobs;
        return olvaster::OpenPdfFile(pdf, r);
    });
    auto typeOver = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    struct Action {
        const char* what;
        bool print;
    };
    for (const Action& a : {Action{"统计 by Alt+E", false}, Action{"打印 by F9", true}}) {
        SCOPED_TRACE(a.what);
        frmMCard card;
        card.resize(800, 500);
        card.show();
        QApplication::setActiveWindow(&card);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        auto* id = Box(&card, "txtEmpID");
        typeOver(Box(&card, "txtYear"), "2026");
        typeOver(Box(&card, "txtMonth"), "12");
        typeOver(id, "E06");
        QTest::keyClick(id, Qt::Key_Tab);
        ASSERT_EQ(Box(&card, "txtEmpName")->text(), "孙八");
        ASSERT_EQ(Box(&card, "txtDept")->text(), "IT");
        // Back into the box, E07 typed over E06, and the key at once.
        typeOver(id, "E07");
        ASSERT_EQ(card.focusWidget(), id);
        boxes.Clear();
        jobs = 0;
        QFile::remove(pdf);
        const auto press = [&] {
            if (a.print)
                QTest::keyClick(id, Qt::Key_F9);
            else
                QTest::keyClick(id, Qt::Key_E, Qt::AltModifier);  // the button is clicked a moment later
        };
        if (a.print) {
            testsupport::ModalDriver preview([&](QWidget* w) {
                ASSERT_NE(qobject_cast<frmPrint*>(w), nullptr);
                boxes.Answer(ui::vbYes);  // "请准备好打印机，按是开始打印..."
                QTest::mouseClick(requireChild<QToolButton>(w, "cmdPrint"), Qt::LeftButton);
                QTest::mouseClick(requireChild<QToolButton>(w, "cmdReturn"), Qt::LeftButton);
            });
            press();
            EXPECT_TRUE(preview.Done()) << preview.Failure().toStdString();
            EXPECT_EQ(jobs, 1);
            ASSERT_EQ(boxes.Count(), 1) << Prompts().join("\n").toStdString();
            EXPECT_TRUE(boxes.Last().prompt.startsWith("请准备好打印机"));
        } else {
            press();
            EXPECT_TRUE(QTest::qWaitFor([&] { return card.Grid()->Rows() == 32; }, 5000));
            EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        }
        EXPECT_EQ(id->text(), "E07");
        EXPECT_EQ(Box(&card, "txtEmpName")->text(), "周九");
        EXPECT_EQ(Box(&card, "txtDept")->text(), "生产部");
        ASSERT_EQ(card.Grid()->Rows(), 32);
        EXPECT_EQ(card.Grid()->TextMatrix(1, 1), "22:00");
        EXPECT_EQ(Total(&card, "lblWorks"), "9");
        EXPECT_EQ(Total(&card, "lblKG"), "12");
        if (a.print) {
            QProcess text;
            text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
            ASSERT_TRUE(text.waitForFinished(30000));
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            for (const char* part :
                 {"员工编号:E07", "姓名:周九", "部门:生产部", "正常上班:9", "旷工天数:12", "22:00"})
                EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n"
                                                                       << printed.toStdString();
            EXPECT_FALSE(printed.contains("孙八")) << printed.toStdString();
        }

        // A number no employee has, typed over E07 and the key at once.
        typeOver(id, "E77");
        boxes.Clear();
        jobs = 0;
        testsupport::ModalWatch watch;
        press();
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Count() > 0; }, 5000));
        EXPECT_EQ(Prompts(), QStringList{"该员工不存在"});
        EXPECT_EQ(id->text(), "E77");
        EXPECT_EQ(card.focusWidget(), id);
        EXPECT_EQ(Box(&card, "txtEmpName")->text(), "");
        EXPECT_EQ(Box(&card, "txtDept")->text(), "");
        EXPECT_EQ(watch.opened, QStringList{});
        EXPECT_EQ(jobs, 0);
        // The card shown is still E07's, built under his name; no card of zeros stands for E77.
        EXPECT_EQ(card.Grid()->TextMatrix(1, 1), "22:00");
        EXPECT_EQ(Total(&card, "lblWorks"), "9");
    }
    olvaster::SetPrinterOpener({});
}

// The name over the card is always the card's employee's. Once the name box shows another employee (his
// number typed and the box left, or taken by 统计 before a refused year), the month goes until 统计 builds
// his; another employee of the same name counts as another. Typing alone, the same number again, or a
// number no employee has (no name shown) leave the card.
TEST_F(Card, TheMonthShownIsNeverAnotherEmployeesThanTheNameShown) {
    Emp("2", "乙二", "生产部", 1);
    Emp("12", "丙十二", "生产部", 1);
    Emp("13", "乙二", "生产部", 1);
    KQ("2", "2004-03-01", "上班", {"08:02"});
    KQ("12", "2004-03-01", "上班", {"08:12"});
    KQ("13", "2004-03-01", "上班", {"08:13"});
    MTJ("2", 2004, 3, "F_WK_Days=22");
    const struct Case {
        const char* typed;
        const char* year;
        bool leave;  // Tab out of the number box; else 统计 is clicked
        const char* name;
        bool kept;
    } cases[] = {
        {"12", "2004", true, "丙十二", false},
        {"13", "2004", true, "乙二", false},
        {"12", "20x4", false, "丙十二", false},
        {"12", "2004", false, "乙二", true},  // typed, not yet left: 统计 is not clicked either
        {"2", "2004", true, "乙二", true},
        {"99", "2004", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave ? " left" : " 统计") + " year " + c.year);
        frmMCard card;
        ASSERT_NO_FATAL_FAILURE(ShowBuilt(card, "2"));
        auto* id = Box(&card, "txtEmpID");
        auto* build = requireChild<QPushButton>(&card, "cmdGetReport");
        boxes.Clear();
        Box(&card, "txtYear")->setText(QString::fromLatin1(c.year));
        TypeNumber(id, QString::fromLatin1(c.typed));
        if (c.leave)
            QTest::keyClick(id, Qt::Key_Tab);
        else if (QString::fromLatin1(c.year) != "2004")
            QTest::mouseClick(build, Qt::LeftButton);
        EXPECT_EQ(Box(&card, "txtEmpName")->text(), QString::fromUtf8(c.name));
        const bool shown = card.Grid()->Rows() > 1;
        EXPECT_EQ(shown, c.kept);
        EXPECT_EQ(shown ? card.Grid()->TextMatrix(1, 1) : QString(), c.kept ? "08:02" : "");
        EXPECT_EQ(Total(&card, "lblWorks"), c.kept ? "22" : "0");
        if (c.kept) continue;
        // 统计 then builds the card of the employee named.
        Box(&card, "txtYear")->setText("2004");
        QTest::mouseClick(build, Qt::LeftButton);
        EXPECT_EQ(card.Grid()->TextMatrix(1, 1), c.typed == QLatin1String("12") ? "08:12" : "08:13");
        EXPECT_EQ(Total(&card, "lblWorks"), "0");
    }
}

// The number typed over the card's is looked up while another workstation holds the database longer than a
// read waits: asked as the start asks (重试/取消). Given up while it still holds it, the failed read is told
// and the card goes with the name: no month of the employee before stands beside the new number. Tried
// again once it let go (it does as the user is asked), the new employee's name shows and the card goes too.
// Either way, once the database is free 统计 builds the new number's card.
TEST_F(Card, ALookUpGivenUpUnderAnotherWorkstationsLockTakesThePreviousEmployeesMonthAway) {
    Emp("12", "丙十二", "生产部", 1);
    KQ("002", "2004-03-01", "上班", {"08:02"});
    KQ("12", "2004-03-01", "上班", {"08:12"});
    MTJ("002", 2004, 3, "F_WK_Days=22");
    const QString busy = QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
    gConn->SetBusyTimeout(1000);
    ShowLockWaits(true);
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "tried again" : "given up");
        frmMCard card;
        ASSERT_NO_FATAL_FAILURE(ShowBuilt(card, "002"));
        auto* id = Box(&card, "txtEmpID");
        auto* build = requireChild<QPushButton>(&card, "cmdGetReport");
        TypeNumber(id, "12");
        boxes.Clear();
        boxes.Answer(retry ? ui::vbRetry : ui::vbCancel);
        testsupport::DatabaseHeld held(folder->DbPath(), 60000);
        bool heldWhenAsked = false;
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what != ReadRefusedText()) return;
            heldWhenAsked = held.Held();
            if (retry) held.Release();
        });
        QTest::keyClick(id, Qt::Key_Tab);
        ui::SetOpeningCheck(check);
        EXPECT_TRUE(heldWhenAsked);
        const QStringList told =
            retry ? QStringList{ReadRefusedText()} : QStringList{ReadRefusedText(), busy};
        EXPECT_EQ(Prompts(), told);
        EXPECT_EQ(id->text(), "12");
        EXPECT_EQ(Box(&card, "txtEmpName")->text(), retry ? "丙十二" : "");
        EXPECT_EQ(card.Grid()->Rows(), 1) << "no month beside the new number";
        EXPECT_EQ(Total(&card, "lblWorks"), "0");
        held.Release();
        boxes.Clear();
        QTest::mouseClick(build, Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        EXPECT_EQ(Box(&card, "txtEmpName")->text(), "丙十二");
        EXPECT_EQ(card.Grid()->TextMatrix(1, 1), "08:12");
    }
    ShowLockWaits(false);
}

// The month under the boxes is always the one they name. Typing over the year or the month (into the box, a
// key at a time) or stepping either with its arrows takes the days and the totals away at once; 统计 then
// builds the month the boxes name. Passing through the boxes without changing them leaves the card.
TEST_F(Card, TheMonthShownIsNeverAnotherThanTheYearAndMonthBoxesName) {
    KQ("002", "2004-03-01", "上班", {"08:02"});
    KQ("002", "2004-04-01", "上班", {"08:04"});
    KQ("002", "2005-03-01", "上班", {"08:05"});
    MTJ("002", 2004, 3, "F_WK_Days=22");
    MTJ("002", 2004, 4, "F_WK_Days=20");
    MTJ("002", 2005, 3, "F_WK_Days=21");
    const auto type = [](QLineEdit* box, const char* text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    const struct Case {
        const char* what;
        std::function<void(frmMCard&)> change;
        bool kept;
        const char* day1;  // the first day's first time once 统计 is clicked
        const char* works;
    } cases[] = {
        {"the year typed", [&](frmMCard& c) { type(Box(&c, "txtYear"), "2005"); }, false, "08:05", "21"},
        {"the month typed", [&](frmMCard& c) { type(Box(&c, "txtMonth"), "4"); }, false, "08:04", "20"},
        {"the month's upper arrow",
         [](frmMCard& c) { testsupport::ClickArrow(requireChild<QWidget>(&c, "UpDown1"), true); }, false,
         "08:04", "20"},
        {"the year's upper arrow",
         [](frmMCard& c) { testsupport::ClickArrow(requireChild<QWidget>(&c, "UpDown2"), true); }, false,
         "08:05", "21"},
        {"the month emptied by Backspace",
         [&](frmMCard& c) {
             QLineEdit* month = Box(&c, "txtMonth");
             QTest::mouseClick(month, Qt::LeftButton);
             QTest::keyClick(month, Qt::Key_End);
             QTest::keyClick(month, Qt::Key_Backspace);
         },
         false, nullptr, nullptr},
        {"tabbed through both boxes",
         [&](frmMCard& c) {
             QTest::mouseClick(Box(&c, "txtYear"), Qt::LeftButton);
             QTest::keyClick(Box(&c, "txtYear"), Qt::Key_Tab);
             QTest::keyClick(c.focusWidget(), Qt::Key_Tab);
         },
         true, "08:02", "22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMCard card;
        card.show();
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        auto* build = requireChild<QPushButton>(&card, "cmdGetReport");
        Enter(&card, "002", "2004", "3");
        QTest::mouseClick(build, Qt::LeftButton);
        ASSERT_EQ(card.Grid()->TextMatrix(1, 1), "08:02");
        ASSERT_EQ(Total(&card, "lblWorks"), "22");
        boxes.Clear();
        c.change(card);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        const bool shown = card.Grid()->Rows() > 1;
        EXPECT_EQ(shown, c.kept);
        EXPECT_EQ(shown ? card.Grid()->TextMatrix(1, 1) : QString(), c.kept ? "08:02" : "");
        EXPECT_EQ(Total(&card, "lblWorks"), c.kept ? "22" : "0");
        QTest::mouseClick(build, Qt::LeftButton);
        if (!c.day1) {
            // No month named: refused, and no card comes back.
            EXPECT_EQ(Prompts(), QStringList{"请输入正确的统计月份"});
            EXPECT_EQ(card.Grid()->Rows(), 1);
            continue;
        }
        EXPECT_EQ(card.Grid()->TextMatrix(1, 1), QString::fromLatin1(c.day1));
        EXPECT_EQ(Total(&card, "lblWorks"), QString::fromLatin1(c.works));
    }
}

TEST_F(Card, DialogHandsBackAnExistingEmployeeAndItsMonth) {
    frmMake dialog;
    dialog.show();
    Box(&dialog, "txtEmpID")->setText("404");
    Box(&dialog, "txtYear")->setText("2004");
    Box(&dialog, "txtMonth")->setText("3");
    QTest::keyClick(Box(&dialog, "txtEmpID"), Qt::Key_F2);
    EXPECT_EQ(boxes.Last().prompt, "该[员工编号]不存在");
    EXPECT_FALSE(dialog.IsOK);
    EXPECT_TRUE(dialog.isVisible());

    Box(&dialog, "txtEmpID")->setText("002");
    QTest::keyClick(Box(&dialog, "txtEmpID"), Qt::Key_F2);
    EXPECT_TRUE(dialog.IsOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.RetEmpID, "002");
    EXPECT_EQ(dialog.RetEmpName, "李四");
    EXPECT_EQ(dialog.RetEmpDept, "生产部");
    EXPECT_EQ(dialog.RetYear, 2004);
    EXPECT_EQ(dialog.RetMonth, 3);

    dialog.show();
    QTest::keyClick(Box(&dialog, "txtMonth"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.RetEmpID, "002");
}

TEST_F(Card, ChooseButtonBuildsTheCardOfTheDialogsEmployee) {
    KQ("002", "2004-03-03", "上班", {"07:59"});
    frmMCard card;
    card.show();
    testsupport::ModalDriver driver([](QWidget* w) {
        auto* id = requireChild<QLineEdit>(w, "txtEmpID");
        id->setText("002");
        requireChild<QLineEdit>(w, "txtYear")->setText("2004");
        requireChild<QLineEdit>(w, "txtMonth")->setText("3");
        QTest::keyClick(id, Qt::Key_F2);
    });
    card.ToolBar()->findChild<QAction*>("BTN_ADD")->trigger();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(Box(&card, "txtEmpName")->text(), "李四");
    ASSERT_EQ(card.Grid()->Rows(), 32);
    EXPECT_EQ(card.Grid()->TextMatrix(3, 1), "07:59");
}

TEST_F(Card, AKeyInTheYearBoxOpensTheCalendarAndF9PreviewsTheCard) {
    frmMake dialog;
    dialog.show();
    // Typing keys, arrows and Delete alike; a cancelled calendar leaves today's date in the hidden box, so
    // the year becomes this year's.
    for (Qt::Key key : {Qt::Key_5, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Delete,
                        Qt::Key_Backspace}) {
        Box(&dialog, "txtYear")->setText("1999");
        testsupport::ModalDriver calendar([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::keyClick(Box(&dialog, "txtYear"), key);
        EXPECT_EQ(calendar.Handled(), 1) << key;
        EXPECT_EQ(Box(&dialog, "txtYear")->text(), QString::number(QDate::currentDate().year())) << key;
    }
    // A modifier pressed alone opens nothing.
    Box(&dialog, "txtYear")->setText("1999");
    {
        testsupport::ModalDriver calendar([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::keyClick(Box(&dialog, "txtYear"), Qt::Key_Shift);
        EXPECT_EQ(calendar.Handled(), 0);
    }
    EXPECT_EQ(Box(&dialog, "txtYear")->text(), "1999");

    frmMCard card;
    card.show();
    QFile::remove(folder->IniPath());
    QTest::keyClick(Box(&card, "txtMonth"), Qt::Key_F9);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.endsWith("预览啦!")) << boxes.Last().prompt.toStdString();
}

}  // namespace
}  // namespace calcforms
