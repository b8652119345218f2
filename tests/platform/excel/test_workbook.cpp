#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <thread>

#include "XlsxReader.h"
#include "excel/Workbook.h"
#include "support/Child.h"
#include "support/FileSizeLimit.h"
#include "support/Printers.h"
#include "support/SmallDisk.h"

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

// The texts of the shared-string part of a package as written, escapes and all.
QStringList RawSharedTexts(const QString& xlsx) {
    QProcess py;
    py.start(
        "/usr/bin/python3",
        {"-c",
         "import "
         "sys,zipfile;sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/sharedStrings.xml'))",
         xlsx});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) return {"<unreadable>"};
    QXmlStreamReader xml(py.readAllStandardOutput());
    QStringList out;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
            out << xml.readElementText();
    if (xml.hasError()) out << "<not XML: " + xml.errorString() + ">";
    return out;
}

// The texts of the shared-string part of a package, with the sheet format's escape "_xHHHH_" (a UTF-16 unit)
// read back as the spreadsheet programs read it.
QStringList SharedTexts(const QString& xlsx) {
    QStringList out;
    static const QRegularExpression escape("_x([0-9A-Fa-f]{4})_");
    for (const QString& raw : RawSharedTexts(xlsx)) {
        QString text;
        qsizetype at = 0;
        for (auto it = escape.globalMatch(raw); it.hasNext();) {
            const auto m = it.next();
            text +=
                raw.mid(at, m.capturedStart() - at) + QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
            at = m.capturedEnd();
        }
        out << text + raw.mid(at);
    }
    return out;
}

// Every character of a text reaches the sheet. Those XML cannot carry (a NUL and the other control
// characters but tab and line feed, U+FFFE, U+FFFF, half a surrogate pair), and the carriage return a reader
// would turn into a line feed, are written in the sheet format's own escape, once, and read back as the
// very characters; a text that merely looks like that escape reads back as typed; the package stays
// readable, and openpyxl reads every cell back as it was set.
TEST(Workbook, EveryCharacterOfACellIsWrittenAndReadBackAsItWas) {
    QTemporaryDir dir;
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u) controls += QChar(u);
    const QString nul(QChar(0));
    const QStringList texts = {QString("a") + QChar(0xFFFE) + "b",
                               QString(QChar(0xFFFF)),
                               QString("c") + QChar(0xD800) + "d" + QChar(0xDC00),
                               "_x0041_ and _x005F_",
                               QString("e") + QChar(0x01) + "f",
                               QString::fromUtf8("张三 \xF0\x9F\x98\x80 _x12G4_"),
                               "ab" + nul + "cd",
                               nul,
                               " " + nul + "请假" + nul,
                               controls + "_x0041_",
                               "_x0041_",
                               "_x00e9_" + QString(QChar(0x01)) + "x0041_",
                               QString::fromUtf8("上午\r\n下午\t备注\n") + QChar(0x0B),
                               "_x000D_\r"};
    Workbook book;
    for (int r = 0; r < texts.size(); ++r) ASSERT_TRUE(book.SetText(r, 0, texts[r]));
    const QString path = dir.filePath("odd.xlsx");
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(SharedTexts(path), texts);
    // As spreadsheet programs write them: a NUL as _x0000_, a literal escape's underscore as _x005F_.
    const QStringList raw = RawSharedTexts(path);
    EXPECT_EQ(raw.value(6), "ab_x0000_cd");
    EXPECT_EQ(raw.value(10), "_x005F_x0041_");
    const auto sheet = xlsxtest::ReadXlsx(path, &error);
    ASSERT_EQ(sheet.size(), size_t(texts.size())) << error.toStdString();
    for (int r = 0; r < texts.size(); ++r) EXPECT_EQ(sheet[r].at(0).value, texts[r]) << "row " << r;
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

    // A character the sheet writes in its escape counts seven towards the limit; one the library escapes
    // itself, after counting, counts one. What is taken is saved and read back whole.
    const QString nul(QChar(0));
    Workbook edge;
    EXPECT_FALSE(edge.SetText(0, 0, QString(Workbook::kMaxTextLength - 6, 'a') + nul));
    EXPECT_FALSE(edge.SetText(0, 0, QString(Workbook::kMaxTextLength - 12, 'a') + "_x0041_"));
    const QStringList taken = {QString(Workbook::kMaxTextLength - 7, 'a') + nul,
                               QString(Workbook::kMaxTextLength - 1, 'a') + QChar(0x01),
                               QString(Workbook::kMaxTextLength - 13, 'a') + "_x0041_"};
    for (int r = 0; r < taken.size(); ++r) ASSERT_TRUE(edge.SetText(r, 0, taken[r])) << "row " << r;
    QTemporaryDir dir;
    const QString path = dir.filePath("edge.xlsx");
    QString error;
    ASSERT_TRUE(edge.Save(path, &error)) << error.toStdString();
    const auto sheet = xlsxtest::ReadXlsx(path, &error);
    ASSERT_EQ(sheet.size(), size_t(taken.size())) << error.toStdString();
    for (int r = 0; r < taken.size(); ++r) EXPECT_EQ(sheet[r].at(0).value, taken[r]) << "row " << r;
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

namespace {

// A list as the program exports it: many rows of few distinct texts, so the sheet the library writes out
// before zipping is many times the size of the workbook.
Workbook DailyList(int rows) {
    Workbook book;
    for (int r = 0; r < rows; ++r) {
        const int emp = r % 300;
        const QStringList cells = {QStringLiteral("E%1").arg(emp, 5, 10, QChar('0')),
                                   QStringLiteral("员工%1").arg(emp),
                                   QStringLiteral("2026-%1-%2")
                                       .arg(r / 300 % 12 + 1, 2, 10, QChar('0'))
                                       .arg(r / 3600 % 28 + 1, 2, 10, QChar('0')),
                                   QStringLiteral("正常班"),
                                   QStringLiteral("08:00"),
                                   QStringLiteral("17:30"),
                                   r % 7 ? QStringLiteral("正常") : QStringLiteral("迟到")};
        for (int c = 0; c < cells.size(); ++c) book.SetText(r, c, cells[c]);
    }
    return book;
}

QString Listing(const QString& dir) {
    return QDir(dir)
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(',');
}

// The parts of a written package by name, each with its size and checksum as its zip directory gives
// them, once every part was read whole against its checksum (empty when the package is not whole).
QString Parts(const QString& xlsx) {
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys,zipfile\n"
              "z=zipfile.ZipFile(sys.argv[1])\n"
              "if z.testzip() is None: print(' '.join('%s:%d:%08x'%(i.filename,i.file_size,i.CRC) for i in "
              "sorted(z.infolist(),key=lambda i:i.filename) if not i.filename.startswith('docProps/')))",
              xlsx});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) return QString();
    return QString::fromUtf8(py.readAllStandardOutput().trimmed());
}

// The size of one part of a written package, as its zip directory gives it.
qint64 PartSize(const QString& xlsx, const QString& part) {
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c", "import sys,zipfile;print(zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]).file_size)",
              xlsx, part});
    return py.waitForFinished(60000) && py.exitCode() == 0 ? py.readAllStandardOutput().trimmed().toLongLong()
                                                           : -1;
}

// Every row of DailyList(rows) read back from the file by openpyxl.
void ExpectWholeDailyList(const QString& xlsx, const Workbook& book, int rows) {
    QString error;
    const auto texts = xlsxtest::Texts(xlsxtest::ReadXlsx(xlsx, &error));
    ASSERT_EQ(texts.size(), size_t(rows)) << error.toStdString();
    for (int r = 0; r < rows; r += 997) {
        ASSERT_EQ(texts[r].size(), 7) << r;
        for (int c = 0; c < 7; ++c) EXPECT_EQ(texts[r][c], book.Text(r, c)) << r << "," << c;
    }
    EXPECT_EQ(texts[rows - 1][0], book.Text(rows - 1, 0));
}

}  // namespace

// The target folder and the temporary folder each on a file system of their own (in a child with mounts of
// its own), small, roomy or read-only, or the temporary folder missing: a workbook that fits in any
// arrangement of the two is written whole wherever its parts find room; else the save is refused naming
// each folder with what is wrong with it, and neither folder keeps anything.
TEST(Workbook, AWorkbookThatFitsIsWrittenWhereverItsPartsFindRoom) {
    // Enough rows for a sheet part of a few MB and a package of a few hundred KB: sizes well apart from the
    // small file systems' sizes and margins below.
    constexpr int kRows = 12000;
    constexpr qint64 kKB = 1024, kMB = 1024 * 1024;
    const Workbook book = DailyList(kRows);
    QTemporaryDir dir;
    // The sizes of the sheet part and the package, and the parts, from a save with room everywhere.
    qint64 sheetPart = -1, package = -1;
    QString parts;
    enum Temp { Disk, ReadOnly, Missing };
    enum Outcome { Saved, BothFull, TargetFullTempReadOnly, TargetFullForThePackage };
    struct Case {
        const char* what;
        std::function<qint64()> target, temp;
        Temp kind;
        Outcome outcome;
    };
    auto fixed = [](qint64 bytes) { return [bytes] { return bytes; }; };
    const Case cases[] = {
        {"room everywhere", fixed(64 * kMB), fixed(64 * kMB), Disk, Saved},
        {"the target holds the workbook but not the parts; the temporary folder has room", fixed(2 * kMB),
         fixed(64 * kMB), Disk, Saved},
        {"the temporary folder is small; the target has room for both", fixed(64 * kMB), fixed(1 * kMB), Disk,
         Saved},
        // The parts just fit in either; the target, with more room, cannot hold them and the package too.
        {"the parts fit in the temporary folder, the target is larger but holds not both",
         [&] { return sheetPart + package / 2 + 64 * kKB; }, [&] { return sheetPart + 64 * kKB; }, Disk,
         Saved},
        {"the same sizes swapped", [&] { return sheetPart + 64 * kKB; },
         [&] { return sheetPart + package / 2 + 64 * kKB; }, Disk, Saved},
        {"room for the parts nowhere", fixed(2 * kMB), fixed(2 * kMB), Disk, BothFull},
        {"a read-only temporary folder; the target has room for both", fixed(64 * kMB), fixed(200 * kMB),
         ReadOnly, Saved},
        {"a read-only temporary folder; the target holds the workbook but not the parts", fixed(2 * kMB),
         fixed(200 * kMB), ReadOnly, TargetFullTempReadOnly},
        {"a temporary folder that is not there; the target has room for both", fixed(64 * kMB), fixed(0),
         Missing, Saved},
        {"a temporary folder that is not there; the target holds the workbook but not the parts",
         fixed(2 * kMB), fixed(0), Missing, Saved},
        {"the target cannot hold the workbook; the temporary folder has room", fixed(64 * kKB),
         fixed(64 * kMB), Disk, TargetFullForThePackage},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString target = dir.filePath(QStringLiteral("target%1").arg(i));
        const QString temp = dir.filePath(QStringLiteral("temp%1").arg(i));
        const QString copy = dir.filePath(QStringLiteral("copy%1.xlsx").arg(i));
        ASSERT_TRUE(QDir().mkpath(target));
        if (c.kind != Missing) {
            ASSERT_TRUE(QDir().mkpath(temp));
        }
        const qint64 targetSize = c.target(), tempSize = c.temp();
        const QString path = target + "/daily.xlsx";
        const QString report = testsupport::InChild([&]() -> QString {
            const QByteArray native = QFile::encodeName(temp);
            if (!testsupport::OwnMounts() || !testsupport::MountSmallDisk(target, targetSize) ||
                (c.kind != Missing && !testsupport::MountSmallDisk(temp, tempSize)) ||
                (c.kind == ReadOnly &&
                 ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0))
                return "skip";
            qputenv("TMPDIR", native);
            QString error;
            const bool saved = book.Save(path, &error);
            QStringList out{saved ? QStringLiteral("saved") : error, Listing(target), Listing(temp)};
            // The file leaves the small file systems with the child.
            if (saved && !QFile::copy(path, copy)) out << "not copied";
            return out.join('|');
        });
        if (report == "skip") GTEST_SKIP() << "no small file system can be mounted here";
        const QStringList told = report.split('|');
        ASSERT_EQ(told.size(), 3) << report.toStdString();
        EXPECT_EQ(told[2], "");
        if (c.outcome == Saved) {
            EXPECT_EQ(told[0], "saved");
            EXPECT_EQ(told[1], "daily.xlsx");
            if (sheetPart < 0) {
                // The first workbook is read back row by row; every later one holds the same parts, each
                // read whole against its checksum.
                ExpectWholeDailyList(copy, book, kRows);
                sheetPart = PartSize(copy, "xl/worksheets/sheet1.xml");
                package = QFileInfo(copy).size();
                parts = Parts(copy);
                ASSERT_FALSE(parts.isEmpty());
                // The cases of just-fitting sizes need a package that is more than their margins.
                ASSERT_GT(package, 256 * kKB);
                ASSERT_GT(sheetPart, 2 * kMB);
            } else {
                EXPECT_EQ(Parts(copy), parts);
            }
            continue;
        }
        EXPECT_EQ(told[1], "");
        if (c.outcome == TargetFullForThePackage) {
            EXPECT_EQ(
                told[0],
                QStringLiteral("无法写入%1：磁盘空间不足（目标文件夹%2的可用空间不够）。").arg(path, target));
            continue;
        }
        const QString why =
            c.outcome == BothFull
                ? QStringLiteral("临时文件夹%1和目标文件夹%2的可用空间都不够").arg(temp, target)
                : QStringLiteral("目标文件夹%1的可用空间不够，临时文件夹%2无法写入：磁盘是只读的")
                      .arg(target, temp);
        const QRegularExpression refused(
            QStringLiteral("^无法写入%1：磁盘空间不足（导出时要先写出约(\\d+) MB未压缩的临时数据，%2）。$")
                .arg(QRegularExpression::escape(path), QRegularExpression::escape(why)));
        const QRegularExpressionMatch m = refused.match(told[0]);
        ASSERT_TRUE(m.hasMatch()) << told[0].toStdString();
        // What is said to be needed is the sheet part the library writes (to within 2%), in whole MB.
        const qint64 said = m.captured(1).toLongLong() * kMB;
        EXPECT_GE(said, sheetPart);
        EXPECT_LE(said, sheetPart * 51 / 50 + kMB);
    }
}

namespace {

// Scratch files of an export in folder: the workbook being written and the folder of the library's parts.
QStringList ExportScratch(const QString& folder) {
    return QDir(folder).entryList({".xlsx-*.tmp", ".xlsx-*.parts"},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Whether a write lock on the file is held (through another open of it).
bool HeldByAnother(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

qint64 WrittenSoFar(const QString& folder) {
    qint64 most = -1;
    for (const QFileInfo& f : QDir(folder).entryInfoList({".xlsx-*.tmp"}, QDir::Files | QDir::Hidden))
        most = std::max(most, f.size());
    return most;
}

// Saves book to path in a forked child that stops itself as soon as `reached` holds; the child's pid once
// it has stopped there, -1 when it got through (or died) first.
pid_t SaveStoppedWhen(const Workbook& book, const QString& path, const std::function<bool()>& reached) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::thread watch([&] {
            while (!reached()) ::usleep(100);
            ::kill(::getpid(), SIGSTOP);
        });
        watch.detach();
        book.Save(path);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) return -1;
    return child;
}

}  // namespace

// An export killed half way (SIGKILL) leaves its scratch files; the next export into that folder removes
// them, but never those of an export still running (here stopped at the same point), nor files of that
// kind of name that are not the program's.
TEST(Workbook, AnExportKilledHalfWayLeavesNothingOnceTheFolderIsExportedIntoAgain) {
    constexpr int kRows = 20000;
    const Workbook book = DailyList(kRows);
    Workbook small;
    small.SetText(0, 0, "小");
    QTemporaryDir dir;
    const QString temp = dir.filePath("temp"), target = dir.filePath("target");
    ASSERT_TRUE(QDir().mkpath(temp) && QDir().mkpath(target));
    // The program's temporary folder for this test alone.
    struct TempFolder {
        const QByteArray before = qgetenv("TMPDIR");
        ~TempFolder() {
            if (before.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", before);
        }
    } restored;
    qputenv("TMPDIR", QFile::encodeName(temp));
    const QStringList notOurs = {"tmp.Ab3dE5fG7h", ".xlsx-1234.tmp.bak", "notes.tmp", ".printout-x.pdf"};
    for (const QString& name : notOurs) {
        QFile f(target + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString daily = target + "/daily.xlsx";
    struct Point {
        const char* what;
        std::function<bool()> reached;
    };
    const Point points[] = {
        {"the workbook's file made, nothing zipped yet",
         [&] {
             const QStringList parts = ExportScratch(temp).filter(".parts");
             return WrittenSoFar(target) == 0 && !parts.isEmpty() &&
                    HeldByAnother(temp + "/" + parts[0] + "/lock");
         }},
        {"the workbook half zipped", [&] { return WrittenSoFar(target) >= 100 * 1024; }},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const pid_t running = SaveStoppedWhen(book, daily, p.reached);
        ASSERT_GT(running, 0) << "the export did not stop at the point";
        const QStringList scratch = ExportScratch(target) + ExportScratch(temp);
        ASSERT_EQ(scratch.size(), 2) << scratch.join(' ').toStdString();

        // Another export into the folder meanwhile: the running one's files stay.
        QString error;
        ASSERT_TRUE(small.Save(target + "/small.xlsx", &error)) << error.toStdString();
        EXPECT_EQ(ExportScratch(target) + ExportScratch(temp), scratch);

        ::kill(running, SIGKILL);
        ::waitpid(running, nullptr, 0);
        EXPECT_EQ(ExportScratch(target) + ExportScratch(temp), scratch);
        ASSERT_TRUE(small.Save(target + "/small.xlsx", &error)) << error.toStdString();
        EXPECT_EQ(ExportScratch(target) + ExportScratch(temp), QStringList());
        EXPECT_EQ(Listing(temp), "");
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{".printout-x.pdf", ".xlsx-1234.tmp.bak", "notes.tmp", "small.xlsx",
                               "tmp.Ab3dE5fG7h"}));
    }
    // The workbook is written whole after all.
    QString error;
    ASSERT_TRUE(book.Save(daily, &error)) << error.toStdString();
    ExpectWholeDailyList(daily, book, kRows);
    EXPECT_EQ(Listing(temp), "");
}

// A workbook written over another keeps that file's rights and group, and a chosen name that is a link
// stays a link to the new workbook, as a printout does.
TEST(Workbook, AWorkbookWrittenOverAnotherKeepsItsRightsGroupAndLink) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.xlsx"), link = dir.filePath("link.xlsx");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // A group other than the writer's own where the system lets it be given (the superuser may).
    const gid_t group =
        ::chown(QFile::encodeName(real).constData(), uid_t(-1), 1234) == 0 ? 1234 : ::getgid();
    Workbook book;
    book.SetText(0, 0, "new");
    for (const QString& chosen : {real, link}) {
        SCOPED_TRACE(chosen.toStdString());
        QString error;
        ASSERT_TRUE(book.Save(chosen, &error)) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_EQ(xlsxtest::Texts(xlsxtest::ReadXlsx(link))[0], QStringList{"new"});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  (QStringList{"link.xlsx", "real.xlsx"}));
    }
}

// A folder on a read-only file system: the export says so, as a printout does.
TEST(Workbook, ASaveOnAReadOnlyDiskSaysTheDiskIsReadOnly) {
    QTemporaryDir dir;
    const QString ro = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(ro));
    {
        QFile f(ro + "/there.xlsx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Workbook book;
    book.SetText(0, 0, "x");
    const QString report = testsupport::InChild([&]() -> QString {
        const QByteArray native = QFile::encodeName(ro);
        if (!testsupport::OwnMounts() ||
            ::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "skip";
        QStringList told;
        for (const QString name : {"new.xlsx", "there.xlsx"}) {
            QString error;
            told << (book.Save(ro + "/" + name, &error) ? QStringLiteral("saved") : error);
        }
        return told.join('|');
    });
    if (report == "skip") GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_EQ(
        report,
        QStringLiteral("无法写入%1/new.xlsx：磁盘是只读的。|无法写入%1/there.xlsx：磁盘是只读的。").arg(ro));
    EXPECT_EQ(Listing(ro), "there.xlsx");
}
