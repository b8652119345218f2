/*
 * Tests check the string table that is compiled in behind LoadResString and HasResString. Known
 * numbers give their texts, an unknown number gives an empty QString, and the source table file is
 * read line by line so that each entry can be checked against the compiled table.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "ui/ResString.h"

// The compiled-in table answers by number.
TEST(ResString, KnownTextsByNumber) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {100, "公休"},
        {110, "上班"},
        {116, "异常出勤"},
        {1800, "您确定要退出本系统吗?"},
        {1801, "退出提示"},
        {31, "数据删除不能恢复，您真的要删除所选的数据吗?"},
        {3, "数据有改变，是否保存？"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::LoadResString(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST(ResString, UnknownNumberGivesEmptyText) {
    EXPECT_FALSE(ui::HasResString(999999));
    EXPECT_EQ(ui::LoadResString(999999), QString());
}

// Guards the table file itself: every line is a comment or "number TAB text", and no number appears twice
// (a second line would silently replace the first).
TEST(ResString, TableFileIsWellFormedWithoutDuplicates) {
    // The file path comes from a macro defined by the build.
    QFile f(QStringLiteral(VORENTA_STRINGS_TSV));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    // fromUtf8 turns bytes that are not valid UTF-8 into the replacement character, so finding one
    // means the file is broken.
    ASSERT_FALSE(all.contains(QChar::ReplacementCharacter)) << "not valid UTF-8";
    const QRegularExpression line(QStringLiteral("^(\\d+)\\t(.*)$"));
    QSet<int> seen;
    int n = 0;
    for (const QString& l : all.split(QLatin1Char('\n'))) {
        // Empty lines and lines starting with '#' are skipped; every other line must be digits, a
        // tab, then the text.
        if (l.isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
        const auto m = line.match(l);
        ASSERT_TRUE(m.hasMatch()) << "bad line: " << l.toStdString();
        const int id = m.captured(1).toInt();
        EXPECT_FALSE(seen.contains(id)) << "duplicate id " << id;
        seen.insert(id);
        // Every number in the file must also be found in the compiled table.
        EXPECT_TRUE(ui::HasResString(id)) << id;
        ++n;
    }
    // More than 50 entries rules out a file that parsed as nearly empty.
    EXPECT_GT(n, 50);
}

// Entry 1901 must keep the blanks and bars at both of its ends.
TEST(ResString, FormatStringsKeepTheirTrailingBlanksAndMarks) {
    const QString header = ui::LoadResString(1901);
    EXPECT_TRUE(header.startsWith(QStringLiteral("^日期         |")));
    EXPECT_TRUE(header.endsWith(QStringLiteral("|id|")));
}
