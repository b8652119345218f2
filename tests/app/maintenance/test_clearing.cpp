// 清除数据 of a period over rows another program stored: a row goes only when it provably lies in the period;
// every row left that may lie in it is named in the one message after the clearing.
#include <QPushButton>
#include <QTest>

#include "MaintTest.h"
#include "shell/frmClear.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using namespace mainttest;
using testsupport::requireChild;

namespace {

class ClearingTest : public ProgramFolderTest {
protected:
    // A statement of another program, on a connection of its own.
    void Other(const QString& sql) {
        ado::Connection other;
        other.Open(folder.DbPath(), testsupport::TestDbKey());
        other.ExecuteNative(sql);
    }
    // What a connection of its own reads.
    QStringList Observed(const QString& sql) {
        ado::Connection observer;
        observer.Open(folder.DbPath(), testsupport::TestDbKey());
        return Column(observer, sql);
    }
    // 清除数据 of the period typed into the date boxes, confirmed; the message that follows.
    QString ClearTyped(const QString& from, const QString& to) {
        frmClear f;
        f.show();
        for (const auto& [box, text] : {std::pair{"dtDate_0", from}, std::pair{"dtDate_1", to}}) {
            auto* d = requireChild<ui::DateBox>(&f, box);
            d->setFocus();
            QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d, text);
            QTest::keyClick(d, Qt::Key_Tab);
        }
        boxes.Clear();
        boxes.Answer(ui::vbOK);
        QTest::mouseClick(requireChild<QPushButton>(&f, "cmdCur"), Qt::LeftButton);
        const QStringList told = Prompts();
        EXPECT_EQ(told.size(), 2) << told.join("\n").toStdString();
        return told.value(1);
    }
};

// Register rows whose end lies before their start, inside and outside the period, beside rows in order and
// dates another program stored as a blob, with a NUL byte after them, empty or none: only the rows lying
// wholly inside the period, their days in order, go. The rows left that may lie in the period are named under
// their reason, their dates as the stored-values reader shows them; those wholly before or after it are left
// without a word, as any row outside the period.
TEST_F(ClearingTest, RowsWhoseEndLiesBeforeTheirStartAreLeftAndNamed) {
    struct Row {
        const char* table;
        const char* emp;
        const char* from;  // SQL expressions, as another program wrote them
        const char* to;    // null: a table of one date per row
        bool goes;
        const char* named;  // the heading it is named under, if any
    };
    const char* kReversed = "结束日期早于开始日期";
    const char* kUnread = "日期无法读取";
    const Row rows[] = {
        {"T_SJ", "R1", "'2026-03-05'", "'2026-01-05'", false, kReversed},
        {"T_SJ", "R2", "'2026-12-05'", "'2026-03-05'", false, kReversed},
        {"T_JB", "R3", "'2026-03-05'", "'2026-01-20'", false, kReversed},
        {"T_BJ", "R4", "'2026-11-30'", "'2026-02-01'", false, kReversed},
        {"T_CC", "R5", "'2025-12-05'", "'2025-11-01'", false, nullptr},
        {"T_XJ", "R6", "'2027-01-05'", "'2026-12-20'", false, nullptr},
        {"T_SJ", "R7", "'2026-03-01'", "'2026-03-05'", true, nullptr},
        {"T_SJ", "R8", "'2026-02-01'", "'2026-02-01'", true, nullptr},
        {"T_JB", "R9", "'2026-04-01'", "''", true, nullptr},
        {"T_SJ", "R10", "'2026-01-20'", "'2026-02-05'", false, nullptr},
        {"T_CC", "R11", "cast('2026-03-05' as blob)", "'2026-03-06'", false, kUnread},
        {"T_XJ", "R12", "'2026-03-05'", "'2026-03-06'||char(0)", false, kUnread},
        {"T_JB", "R13", "'2026-03-05'", "cast('2026-03-06' as blob)", false, kUnread},
        {"T_KQ", "R14", "cast('2026-03-05' as blob)", nullptr, false, kUnread},
        {"T_Trans", "R15", "'2026-03-05'||char(0)", nullptr, false, kUnread},
        {"T_WQ", "R16", "'2026-03-05'", nullptr, true, nullptr},
        {"T_WQ", "R17", "NULL", nullptr, false, kUnread},
        {"T_WQ", "R18", "''", nullptr, false, kUnread},
        {"T_SJ", "R19", "NULL", "'2026-03-06'", false, kUnread},
        {"T_TransLost", "R20", "''", nullptr, false, kUnread},
        {"T_KQ", "R21", "NULL", nullptr, false, kUnread},
    };
    int id = 100;
    for (const Row& r : rows)
        Other(r.to ? QStringLiteral(
                         "INSERT INTO %1 (F_ID, F_EmpID, F_DateFr, F_DateTo) VALUES (%2, '%3', %4, %5)")
                         .arg(QLatin1String(r.table))
                         .arg(++id)
                         .arg(QLatin1String(r.emp), QLatin1String(r.from), QLatin1String(r.to))
                   : QStringLiteral("INSERT INTO %1 (%2F_EmpID, F_Date) VALUES (%3'%4', %5)")
                         .arg(QLatin1String(r.table),
                              QLatin1String(r.table) == "T_KQ" ? QString() : QStringLiteral("F_ID, "),
                              QLatin1String(r.table) == "T_KQ" ? QString() : QString::number(++id) + ", ",
                              QLatin1String(r.emp), QLatin1String(r.from)));

    const QString done = ClearTyped("2026-02-01", "2026-11-30");
    ASSERT_TRUE(done.startsWith(QStringLiteral("清除数据成功！\r\n\r\n"))) << done.toStdString();
    const int reversedAt = done.indexOf(QStringLiteral("以下4条记录的结束日期早于开始日期，未清除："));
    const int unreadAt = done.indexOf(QStringLiteral("以下10条记录的日期无法读取，未清除："));
    ASSERT_GT(reversedAt, 0) << done.toStdString();
    ASSERT_GT(unreadAt, reversedAt) << done.toStdString();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.emp);
        const QString where = QStringLiteral(" where F_EmpID='%1'").arg(QLatin1String(r.emp));
        EXPECT_EQ(Observed(QStringLiteral("select count(*) from %1").arg(QLatin1String(r.table)) + where),
                  QStringList{r.goes ? "0" : "1"});
        // Named once, under its reason.
        const QString line = QStringLiteral("员工“%1”").arg(QLatin1String(r.emp));
        const int at = done.indexOf(line);
        EXPECT_EQ(done.count(line), r.named ? 1 : 0) << done.toStdString();
        if (r.named == kReversed) {
            EXPECT_TRUE(at > reversedAt && at < unreadAt) << done.toStdString();
        }
        if (r.named == kUnread) {
            EXPECT_GT(at, unreadAt) << done.toStdString();
        }
    }
    // Told as stored, both days; as the stored-values reader shows a date another program stored otherwise:
    // a NUL written out, a blob marked, none as none.
    for (const char* line :
         {"事假登记：员工“R1”，日期“2026-03-05”至“2026-01-05”",
          "加班登记：员工“R3”，日期“2026-03-05”至“2026-01-20”",
          "出差登记：员工“R11”，日期“2026-03-05”（二进制数据）至“2026-03-06”",
          "休假登记：员工“R12”，日期“2026-03-05”至“2026-03-06[U+0000]”",
          "考勤明细表：员工“R14”，日期“2026-03-05”（二进制数据）",
          "正常刷卡记录：员工“R15”，日期“2026-03-05[U+0000]”", "外勤登记：员工“R17”，日期（没有值）",
          "外勤登记：员工“R18”，日期“”", "事假登记：员工“R19”，日期（没有值）至“2026-03-06”",
          "异常刷卡记录：员工“R20”，日期“”", "考勤明细表：员工“R21”，日期（没有值）"})
        EXPECT_TRUE(done.contains(QString::fromUtf8(line))) << line << "\n" << done.toStdString();
}

}  // namespace
