#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "XlsxReader.h"
#include "excel/Workbook.h"
#include "support/Child.h"
#include "support/FileSizeLimit.h"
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

// A workbook of 2,000 rows saved under file-size limits, in a forked child (the limit is the child's own):
// either the save is refused with the system's reason and no file is there, or the file holds the whole
// sheet. The library's own temporary files are cut by the limit too, and it does not hear of it.
TEST(Workbook, ASaveUnderAFileSizeLimitIsRefusedWithItsReasonOrHoldsTheWholeSheet) {
    constexpr int kRows = 2000, kCols = 6;
    Workbook book;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            ASSERT_TRUE(book.SetText(r, c, QStringLiteral("行%1列%2").arg(r).arg(c)));
    for (const rlim_t limit :
         {rlim_t(20000), rlim_t(60000), rlim_t(150000), rlim_t(400000), rlim_t(4000000)}) {
        SCOPED_TRACE(limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.xlsx");
        const QString told = testsupport::InChild([&] {
            QString error = QStringLiteral("not run");
            bool saved = false;
            testsupport::WithFileSizeLimit(limit, [&] { saved = book.Save(path, &error); });
            return saved ? QStringLiteral("saved") : error;
        });
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (limit >= 4000000) {
            EXPECT_EQ(told, "saved");
        }
        if (told != "saved") {
            EXPECT_EQ(told, QStringLiteral("无法写入%1：文件超过了系统允许的大小。").arg(path));
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(left, QStringList{"sheet.xlsx"});
        QString error;
        const auto texts = xlsxtest::Texts(xlsxtest::ReadXlsx(path, &error));
        ASSERT_EQ(texts.size(), size_t(kRows)) << error.toStdString();
        for (int r = 0; r < kRows; r += 199) {
            ASSERT_EQ(texts[r].size(), kCols);
            EXPECT_EQ(texts[r][kCols - 1], QStringLiteral("行%1列%2").arg(r).arg(kCols - 1));
        }
        EXPECT_EQ(texts[kRows - 1][0], QStringLiteral("行%1列0").arg(kRows - 1));
    }
}
