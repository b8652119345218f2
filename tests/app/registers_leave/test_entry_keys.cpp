// Keys and refusals of the register entry forms, typed into the real boxes.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "EntryForms.h"
#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "support/FileSizeLimit.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

class EntryKeys : public regtest::EntryTest {
protected:
    // Opens the leave form of `kind`, types employee 001 and `typed` into the hours box, and clicks save.
    std::unique_ptr<QDialog> SaveLeaveHours(const QString& typed, int kind = QK_SJ) {
        boxes.Clear();
        auto leave = std::make_unique<frmJiaQE>();
        leave->LeaveKind = kind;
        std::unique_ptr<QDialog> f = Shown(std::move(leave));
        TypeInto(requireChild<QLineEdit>(f.get(), "txtEmpID"), "001");
        TypeInto(requireChild<QLineEdit>(f.get(), "txtHour"), typed);
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        return f;
    }
};

// Tab leaves a digit box as it leaves any box: the minute typed out of range stays as typed (the save
// refuses it, whichever key or button saves), and the hour typed next goes into the hour box alone.
TEST_F(EntryKeys, TabAndShiftTabLeaveTheDigitBoxes) {
    for (const regtest::EntryForm& c : regtest::kEntryForms) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        testsupport::BeepCounter beeps;
        std::unique_ptr<QDialog> f = Shown(c.open());
        auto* hour = requireChild<QLineEdit>(f.get(), "txtTime_0");
        auto* minute = requireChild<QLineEdit>(f.get(), "txtTime_1");
        FillAllButTimes(f.get());

        TypeInto(minute, "75");
        QTest::keyClick(minute, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), minute);
        EXPECT_EQ(minute->text(), "75");
        // Shift+Tab from the hour box goes back before it.
        TypeInto(hour, "9");
        QTest::keyClick(hour, Qt::Key_Backtab);
        EXPECT_NE(QApplication::focusWidget(), hour);
        EXPECT_EQ(hour->text(), "9");
        EXPECT_EQ(beeps.Count(), 0);

        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{"不合法的分钟数，合法的小时范围为0-59"});
        EXPECT_EQ(Rows(c.stored), QStringList{});
        EXPECT_EQ(QApplication::focusWidget(), minute);
        boxes.Clear();
        TypeInto(minute, "59");
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(c.stored), QStringList{"09:59"});
    }
}

// Only digits go into a digit box; a letter is refused with a beep and the focus stays.
TEST_F(EntryKeys, LettersAreStillRefusedInTheDigitBoxes) {
    std::unique_ptr<QDialog> f = Shown(regtest::kEntryForms[1].open());
    auto* minute = requireChild<QLineEdit>(f.get(), "txtTime_1");
    testsupport::BeepCounter beeps;
    TypeInto(minute, "3x");
    EXPECT_EQ(minute->text(), "3");
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), minute);
}

// A leave whose hours per day are empty or not above 0 would count nothing: refused, nothing stored, for
// each of the three leave kinds. A business trip's hours are not counted: empty or 0 is stored as 0.
TEST_F(EntryKeys, LeaveRefusesMissingOrNonPositiveHoursPerDayATripTakesThemAsZero) {
    const struct {
        int kind;
        const char* table;
    } leaves[] = {{QK_BJ, "T_BJ"}, {QK_XJ, "T_XJ"}, {QK_SJ, "T_SJ"}};
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "每天统计小时不能为空，请输入！"},
        {"0", "每天统计小时必须大于0，请重新输入！"},
        {"00", "每天统计小时必须大于0，请重新输入！"},
    };
    for (const auto& l : leaves) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l.table) + " \"" + c.typed + "\"");
            std::unique_ptr<QDialog> f = SaveLeaveHours(QString::fromLatin1(c.typed), l.kind);
            EXPECT_EQ(Prompts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(QApplication::focusWidget(), requireChild<QLineEdit>(f.get(), "txtHour"));
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(l.table)), QStringList{"0"});
        }
    }
    // A positive number is stored.
    std::unique_ptr<QDialog> f = SaveLeaveHours("4");
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Rows("select F_Hour from T_SJ"), QStringList{"4"});

    for (const char* typed : {"", "0"}) {
        SCOPED_TRACE(std::string("T_CC \"") + typed + "\"");
        std::unique_ptr<QDialog> trip = SaveLeaveHours(QString::fromLatin1(typed), QK_CC);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_FALSE(trip->isVisible());
    }
    EXPECT_EQ(Rows("select F_EmpID,F_Hour from T_CC order by F_ID"), (QStringList{"001|0", "001|0"}));
}

// A look-up of the employee number that cannot read (another workstation holds the database past the wait)
// says so with the reason and keeps the number typed, as it keeps a number no employee has. Once the
// database is free, leaving the box looks the number up.
TEST_F(EntryKeys, ALookUpThatCannotReadKeepsTheTypedNumberAndSaysWhy) {
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    for (const regtest::EntryForm& c : regtest::kEntryForms) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> f = Shown(c.open());
        auto* id = requireChild<QLineEdit>(f.get(), "txtEmpID");
        auto* name = requireChild<QLineEdit>(f.get(), "txtEmpName");
        TypeInto(id, "001");
        gConn->SetBusyTimeout(100);
        other.ExecuteNative("BEGIN EXCLUSIVE");
        boxes.Clear();
        QTest::keyClick(id, Qt::Key_Tab);
        other.ExecuteNative("COMMIT");
        EXPECT_EQ(
            Prompts(),
            QStringList{QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。")});
        EXPECT_EQ(id->text(), "001");
        EXPECT_EQ(name->text(), "");

        boxes.Clear();
        id->setFocus(Qt::TabFocusReason);
        QTest::keyClick(id, Qt::Key_Tab);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(id->text(), "001");
        EXPECT_EQ(name->text(), "张三");

        // A number no employee has stays for the user to correct, without a word on leaving; the save
        // tells it and stores nothing.
        TypeInto(id, "999");
        QTest::keyClick(id, Qt::Key_Tab);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(id->text(), "999");
        EXPECT_EQ(name->text(), "");
        boxes.Clear();
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{QStringLiteral("员工库中没有该员工！")});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(id->text(), "999");
        EXPECT_EQ(Rows(QString::fromLatin1(c.stored)), QStringList{});
        f->close();
    }
}

// "7.5" would be stored as 75 if the point were dropped without a word, and more than 24 hours a day is no
// day: the point is told as it is typed, 25 and 75 are refused on saving, nothing is stored. A pasted "7.5"
// (no key filter) is refused on saving too.
TEST_F(EntryKeys, LeaveHoursTakeWholeHoursUpTo24Only) {
    const QString whole = "每天统计小时只能输入整数（整小时），不能输入小数或其他字符！";
    const QString tooMany = "每天统计小时不能大于24，请重新输入！";
    const struct {
        const char* typed;
        QStringList prompts;  // while typing, then on saving
    } cases[] = {
        {"7.5", {whole, tooMany}},  // the point is refused; "75" is left and refused
        {"25", {tooMany}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<QDialog> f = SaveLeaveHours(QString::fromLatin1(c.typed));
        EXPECT_EQ(Prompts(), c.prompts);
        EXPECT_EQ(QApplication::focusWidget(), requireChild<QLineEdit>(f.get(), "txtHour"));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Rows("select count(*) from T_SJ"), QStringList{"0"});
    }
    boxes.Clear();
    std::unique_ptr<QDialog> f = Shown(regtest::kEntryForms[0].open());
    TypeInto(requireChild<QLineEdit>(f.get(), "txtEmpID"), "001");
    auto* hours = requireChild<QLineEdit>(f.get(), "txtHour");
    // Pasted with Ctrl+V, as the user does: the key filter lets the shortcut through.
    QApplication::clipboard()->setText("7.5");
    hours->setFocus();
    QTest::keyClick(hours, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(hours->text(), "7.5");
    QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{whole});
    EXPECT_EQ(Rows("select count(*) from T_SJ"), QStringList{"0"});
    // 24 is a whole day and is stored.
    boxes.Clear();
    TypeInto(hours, "24");
    QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Rows("select F_Hour from T_SJ"), QStringList{"24"});
}

// A save on a full disk says so in the program's words, not SQLite's, with the warning icon, stores
// nothing and keeps the form open: every entry form, whether the database finds no room for the record
// (told at the statement) or the system refuses to let the file grow (told as the work is committed).
TEST_F(EntryKeys, ASaveOnAFullDiskIsToldInChinese) {
    const QString dbFile = folder->DbPath(), db = QDir::toNativeSeparators(dbFile);
    struct Way {
        const char* name;
        bool fileLimit;
        QString told;
    };
    const Way ways[] = {
        {"no room in the database", false, QStringLiteral("磁盘空间不足，数据没有写入数据库文件")},
        {"the file may not grow", true,
         QStringLiteral("读写数据库文件%1时出错：文件超过了系统允许的大小。").arg(db)},
    };
    for (const regtest::EntryForm& form : regtest::kEntryForms) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message() << form.name << ", " << way.name);
            const QString table = QString::fromLatin1(form.stored).section(' ', -1);
            // Every page of the form's table filled through the program's connection, so the record needs
            // the file to grow.
            const QString pages = testsupport::QueryRows(*gConn, "PRAGMA page_count").value(0);
            gConn->ExecuteNative("PRAGMA max_page_count=" + pages);
            int filled = 0;
            try {
                for (int i = 1000 + 5000 * int(way.fileLimit); i < 5000 * (1 + int(way.fileLimit));
                     ++i, ++filled)
                    gConn->Execute(
                        QStringLiteral("insert into %1(F_ID,F_EmpID,F_Reason) values(%2,'009','%3')")
                            .arg(table)
                            .arg(i)
                            .arg(QString(40, QLatin1Char('x'))));
            } catch (const ado::Error&) {
            }
            ASSERT_LT(filled, 4000);
            if (way.fileLimit) gConn->ExecuteNative("PRAGMA max_page_count=1000000");
            const QString before = Rows("select count(*) from " + table).value(0);
            std::unique_ptr<QDialog> f = Shown(form.open());
            FillAllButTimes(f.get());
            TypeInto(requireChild<QLineEdit>(f.get(), "txtReason"), QString(40, QLatin1Char('y')));
            boxes.Clear();
            const auto save = [&] {
                QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
            };
            if (way.fileLimit)
                ASSERT_TRUE(testsupport::WithFileSizeLimit(rlim_t(QFileInfo(dbFile).size()), save));
            else
                save();
            ASSERT_EQ(boxes.Count(), 1) << Prompts().join("\n").toStdString();
            EXPECT_TRUE(boxes.Last().prompt.startsWith("保存未成功！")) << boxes.Last().prompt.toStdString();
            EXPECT_TRUE(boxes.Last().prompt.contains(way.told)) << boxes.Last().prompt.toStdString();
            EXPECT_FALSE(boxes.Last().prompt.contains("full"));
            EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(Rows("select count(*) from " + table).value(0), before);
        }
    }
}

// 批准人 is a list's box, which takes a paste as it comes: the blanks at its ends (the tab or line end of a
// copied cell, a wide blank) are dropped as every box's are, and a text with a control character within
// (two cells) is refused naming 批准人, nothing stored, in every entry form.
TEST_F(EntryKeys, ThePastedApproverLosesTheBlanksAtItsEndsAndIsRefusedWithAControlCharacterWithin) {
    const QString within = QStringLiteral("批准人不能含有制表符、换行符等控制字符，请重新输入！");
    const struct {
        QString pasted;
        QString stored;  // empty: refused
    } cases[] = {
        {QStringLiteral("王经理\t"), QStringLiteral("王经理")},
        {QStringLiteral("\u3000王经理\r\n"), QStringLiteral("王经理")},
        {QStringLiteral("王经理\t李四"), QString()},
        {QStringLiteral("王经理") + QChar(0) + QStringLiteral("李四"), QString()},
    };
    for (const regtest::EntryForm& form : regtest::kEntryForms) {
        const QString table = QString::fromLatin1(form.stored).section(QLatin1Char(' '), -1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + " " + c.pasted.toStdString());
            Sql(QStringLiteral("delete from ") + table);
            boxes.Clear();
            std::unique_ptr<QDialog> f = Shown(form.open());
            FillAllButTimes(f.get());
            TypeInto(requireChild<QLineEdit>(f.get(), "txtTime_0"), "8");
            if (auto* end = requireChild<QLineEdit>(f.get(), "txtTime_2"); end->isEnabled())
                TypeInto(end, "17");
            auto* ratify = requireChild<QComboBox>(f.get(), "cboRatify");
            QTest::mouseClick(ratify->lineEdit(), Qt::LeftButton);
            QApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(ratify->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ratify->lineEdit(), Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(ratify->lineEdit(), Qt::Key_F2);
            const QStringList stored = Rows(QStringLiteral("select F_Ratify from ") + table);
            if (c.stored.isEmpty()) {
                EXPECT_EQ(Prompts(), QStringList{within});
                EXPECT_EQ(stored, QStringList{});
                EXPECT_TRUE(f->isVisible());
            } else {
                EXPECT_EQ(Prompts(), QStringList{});
                EXPECT_EQ(stored, QStringList{c.stored});
            }
        }
    }
}

}  // namespace
