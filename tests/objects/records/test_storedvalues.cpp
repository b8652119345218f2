// The readers of stored dates, times and months, and the SQL condition written beside each: over values
// another program may have stored, the condition holds exactly where the reader finds a fault, in a column
// of the text collation and in a bare expression alike. A condition that let one through would have a run
// count a row that its reader, in the other run, names.
#include <QDate>
#include <functional>

#include "RecordsTest.h"
#include "records/StoredValues.h"

namespace {

using storedvalues::ReadDate;

class StoredValueReaders : public recordstest::RecordsTest {};

TEST_F(StoredValueReaders, EachConditionHoldsExactlyWhereItsReaderFindsAFault) {
    const QStringList common{"NULL",
                             "''",
                             "'x'",
                             "20040301",
                             "2004.5",
                             "CAST('2004-03-01' AS BLOB)",
                             "CAST('08:00' AS BLOB)",
                             "CAST('200403' AS BLOB)",
                             "X'00'"};
    const struct {
        const char* what;
        const char* table;
        const char* column;
        const char* others;  // the row's other values, for its keys
        std::function<QString(const QVariant&)> fault;
        std::function<QString(const QString&)> sql;
        QStringList values;
    } readers[] = {
        {"date",
         "T_CC",
         "F_DateFr",
         "F_ID, F_EmpID",
         [](const QVariant& v) { return ReadDate(v).fault; },
         storedvalues::NotDateSql,
         {"'2004-03-01'", "'2004-02-28'", "'2004-02-29'", "'2003-02-29'", "'2000-02-29'", "'1900-02-29'",
          "'2004-04-30'", "'2004-04-31'", "'2004-12-31'", "'2004-13-01'", "'2004-00-10'", "'2004-03-00'",
          "'2004-03-32'", "'0000-03-01'", "'0001-01-01'", "'9999-12-31'", "'2004-3-1'", "'2004-03-01 '",
          "' 2004-03-01'", "'2004-03-01 00:00:00'", "'2004/03/01'", "'2004-03-01'||char(0)",
          "'2004-03-0'||char(0)||'1'", "'2004-03-01'||char(10)", "'2004-03-01'||char(12288)",
          "'２００４-03-01'", "'2004-03-1x'"}},
        {"swipe time",
         "T_Trans",
         "F_Time",
         "F_EmpID, F_Date",
         [](const QVariant& v) { return storedvalues::ReadSwipeTime(v).fault; },
         storedvalues::NotSwipeTimeSql,
         {"'08:00'", "'00:00'", "'23:59'", "'24:00'", "'29:00'", "'8:00'", "'08:60'", "'08:00:00'",
          "' 08:00'", "'08:00 '", "'08:00'||char(0)", "'08'||char(0)||'00'", "'08.00'", "'０8:00'", "800"}},
        {"roster month",
         "T_Roster",
         "FSCL_MONTH",
         "ROSTER_NUM, ROST_TYPE",
         [](const QVariant& v) { return storedvalues::ReadMonth(v).fault; },
         storedvalues::NotMonthSql,
         {"'200403'", "'200412'", "'200413'", "'200400'", "'2004-03'", "'200403 '", "'20043'",
          "'200403'||char(0)", "'2004'||char(0)||'03'", "200403", "'２００403'"}},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        for (const QString& value : r.values + common) {
            SCOPED_TRACE(value.toStdString());
            // In the column, as another program stored it.
            Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(r.table)));
            Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, '1', %4)")
                     .arg(QString::fromLatin1(r.table), QString::fromLatin1(r.others),
                          QString::fromLatin1(r.column), value));
            const QString column = QString::fromLatin1(r.column);
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT %1, %2 FROM %3").arg(column, r.sql(column), QString::fromLatin1(r.table)),
                    conn);
            ASSERT_EQ(rs.Rows().size(), 1u);
            const QVariant stored = rs.Rows().front()[0];
            const bool faulty = !r.fault(stored).isEmpty();
            EXPECT_EQ(rs.Rows().front()[1].toInt() != 0, faulty) << r.fault(stored).toStdString();
            // As a bare value (a number stays one, where the column's text affinity made it a text).
            ado::Recordset bare;
            bare.Open(QStringLiteral("SELECT x, %1 FROM (SELECT %2 AS x)").arg(r.sql(QStringLiteral("x")), value),
                      conn);
            ASSERT_EQ(bare.Rows().size(), 1u);
            EXPECT_EQ(bare.Rows().front()[1].toInt() != 0, !r.fault(bare.Rows().front()[0]).isEmpty());
        }
    }
}

// A stored date that is none may still be meant as a day: the one its text names as written otherwise, a
// blob's as the text its bytes spell. One with anything after its text, or naming no day, may be any.
TEST_F(StoredValueReaders, ADateThatIsNoneMayBeTheDayItsTextNamesOrAny) {
    const int64_t march1 = QDate(2004, 3, 1).toJulianDay(), march31 = QDate(2004, 3, 31).toJulianDay();
    const struct {
        QVariant stored;
        const char* readsAs;  // null: any day
        const char* fault;
    } cases[] = {
        {QStringLiteral("2004-3-2"), "2004-03-02", "“2004-3-2”不是日期"},
        {QStringLiteral("2004-03-02 "), "2004-03-02", "“2004-03-02 ”不是日期"},
        {QStringLiteral("2004-04-02 00:00:00"), "2004-04-02", "“2004-04-02 00:00:00”不是日期"},
        {QByteArray("2004-04-02"), "2004-04-02", "“2004-04-02”是二进制数据，不是日期"},
        {QStringLiteral("2004-04-02") + QChar(0), nullptr, "“2004-04-02[U+0000]”不是日期"},
        {QStringLiteral("2004-02-30"), nullptr, "“2004-02-30”不是日期"},
        {QVariant(), nullptr, "没有值"},
        {QVariant(20040402LL), nullptr, "“20040402”不是日期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const storedvalues::Date d = ReadDate(c.stored);
        EXPECT_FALSE(d.day);
        EXPECT_EQ(d.fault, QString::fromUtf8(c.fault));
        if (c.readsAs) {
            const int64_t day = QDate::fromString(QString::fromLatin1(c.readsAs), Qt::ISODate).toJulianDay();
            ASSERT_TRUE(d.readsAs);
            EXPECT_EQ(*d.readsAs, day);
            EXPECT_EQ(d.MayBeIn(march1, march31), day <= march31);
        } else {
            EXPECT_FALSE(d.readsAs);
            EXPECT_TRUE(d.MayBeIn(march1, march31));
        }
    }
    const storedvalues::Date fine = ReadDate(QStringLiteral("2004-04-02"));
    ASSERT_TRUE(fine.day);
    EXPECT_TRUE(fine.fault.isEmpty());
    EXPECT_FALSE(fine.MayBeIn(march1, march31));
}

// A key holding a character no editor takes is named for it; a blank at an end, a tab or line end too, is
// the blank rule's to name, and the key's other characters are read as stored.
TEST_F(StoredValueReaders, AKeyIsNamedForAControlCharacterWithinIt) {
    const struct {
        QString key;
        const char* fault;
    } cases[] = {
        {QStringLiteral("E08") + QChar(0), "员工编号“E08[U+0000]”含有控制字符"},
        {QChar(0) + QStringLiteral("E08"), "员工编号“[U+0000]E08”含有控制字符"},
        {QStringLiteral("E0\t8"), "员工编号“E0[U+0009]8”含有控制字符"},
        {QStringLiteral("E0") + QChar(0x2028) + QStringLiteral("8"), "员工编号“E0[U+2028]8”含有控制字符"},
        {QStringLiteral("E08\t"), ""},
        {QStringLiteral("\nE08 "), ""},
        {QStringLiteral("张E08"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedvalues::KeyCharacterFault(c.key), QString::fromUtf8(c.fault)) << c.fault;
}

}  // namespace
