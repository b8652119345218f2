#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "XlsxReader.h"
#include "excel/Workbook.h"
#include "support/Printers.h"

using excel::Workbook;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Workbook, TextsComeBackAsTextsInTheirCells) {
    QTemporaryDir dir;
    Workbook book;
    ASSERT_TRUE(book.SetText(0, 0, "编号"));
    ASSERT_TRUE(book.SetText(0, 2, "假期名称"));
    // Texts that look like numbers or dates stay texts; quotes and ampersands need no care.
    ASSERT_TRUE(book.SetText(1, 0, "001"));
    ASSERT_TRUE(book.SetText(1, 2, "O'Brien & \"国庆\" <节>"));
    ASSERT_TRUE(book.SetText(2, 0, "2024-10-01"));
    ASSERT_TRUE(book.SetText(2, 1, ""));
    const QString path = dir.filePath("out.xlsx");
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});

    const auto sheet = xlsxtest::ReadXlsx(path, &error);
    ASSERT_EQ(sheet.size(), 3u) << error.toStdString();
    const auto texts = xlsxtest::Texts(sheet);
    EXPECT_EQ(texts[0], (QStringList{"编号", "", "假期名称"}));
    EXPECT_EQ(texts[1], (QStringList{"001", "", "O'Brien & \"国庆\" <节>"}));
    EXPECT_EQ(texts[2], (QStringList{"2024-10-01", "", ""}));
    EXPECT_EQ(sheet[1][0].type, "s");
    EXPECT_EQ(sheet[2][0].type, "s");
    EXPECT_TRUE(sheet[2][1].empty);
}

TEST(Workbook, CellsOutsideTheSheetAndOverlongTextsAreRefused) {
    Workbook book;
    EXPECT_FALSE(book.SetText(-1, 0, "x"));
    EXPECT_FALSE(book.SetText(0, Workbook::kMaxCols, "x"));
    EXPECT_FALSE(book.SetText(Workbook::kMaxRows, 0, "x"));
    EXPECT_FALSE(book.SetText(0, 0, QString(Workbook::kMaxTextLength + 1, 'a')));
    EXPECT_TRUE(book.SetText(0, 0, QString(Workbook::kMaxTextLength, 'a')));
    EXPECT_TRUE(book.SetText(Workbook::kMaxRows - 1, Workbook::kMaxCols - 1, "corner"));
    EXPECT_EQ(book.Text(Workbook::kMaxRows - 1, Workbook::kMaxCols - 1), "corner");
    EXPECT_EQ(book.Text(5, 5), "");
}

TEST(Workbook, AFailedSaveKeepsTheFileThatWasThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    Workbook book;
    book.SetText(0, 0, "new");
    // The folder becomes read-only: neither the temporary file nor the workbook can be written.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    const bool saved = book.Save(path, &error);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved) GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), "old workbook");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.xlsx"});

    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(xlsxtest::Texts(xlsxtest::ReadXlsx(path))[0], QStringList{"new"});
}

// A read-only workbook in a writable folder is not replaced through the folder: the save is refused with
// the system's reason and the file stays byte for byte, read-only.
TEST(Workbook, AReadOnlyFileIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    Workbook book;
    book.SetText(0, 0, "new");
    QString error;
    EXPECT_FALSE(book.Save(path, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入%1：没有写入权限。").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ReadAll(path), "old workbook");
    EXPECT_FALSE(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.xlsx"});

    ASSERT_TRUE(QFile::setPermissions(path, readOnly | QFile::WriteOwner | QFile::WriteUser));
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(xlsxtest::Texts(xlsxtest::ReadXlsx(path))[0], QStringList{"new"});
}

TEST(Workbook, NamesTheFileSystemRefusesFailAndLongNamesSave) {
    QTemporaryDir dir;
    Workbook book;
    book.SetText(0, 0, "x");
    QString error;
    const QString missing = dir.filePath("missing/sub/out.xlsx");
    EXPECT_FALSE(book.Save(missing, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入%1：文件夹不存在。").arg(missing));
    EXPECT_FALSE(book.Save(dir.path(), &error));
    EXPECT_EQ(error, QStringLiteral("%1是文件夹。").arg(dir.path()));
    EXPECT_FALSE(book.Save(QString(), &error));
    EXPECT_EQ(error, QStringLiteral("没有文件名。"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A name near the file system's limit: the temporary name must not be longer than what the target allows.
    const QString longName = QString(240, QChar('a')) + ".xlsx";
    ASSERT_TRUE(book.Save(dir.filePath(longName), &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{longName});
}
