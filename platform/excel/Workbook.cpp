#include "excel/Workbook.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "ui/OwnFiles.h"
#include "ui/ScratchFile.h"
#include "ui/SystemReason.h"

namespace excel {

namespace {

bool IsFileRc(lxw_error rc) {
    switch (rc) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return true;
        default:
            return false;
    }
}

// The export library's failures, as the user can act on them.
QString LibraryReason(lxw_error rc) {
    if (rc == LXW_ERROR_MEMORY_MALLOC_FAILED) return QStringLiteral("内存不足");
    if (IsFileRc(rc)) return QStringLiteral("文件无法建立或写入");
    return QStringLiteral("错误代码%1").arg(static_cast<int>(rc));
}

// The system's reasons a file cannot be made or written; errno left by a call that did not fail is none
// of these.
bool IsWriteErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EROFS:
        case EACCES:
        case EPERM:
        case EIO:
            return true;
        default:
            return false;
    }
}

// A cell's text as it is handed to the library. A NUL would end the C string the library takes, and XML
// cannot carry U+FFFE, U+FFFF or half a surrogate pair, which the library would write raw into a part no
// reader can parse. The sheet format has its own escape for such characters, "_xHHHH_" (a UTF-16 unit),
// which spreadsheet programs read back as the very character; text that already looks like that escape
// gets its underscore escaped ("_x005F_"), so it reads back as typed: the library leaves "_x" alone. The
// other control characters but tab and line feed (the carriage return too, which a reader would turn into a
// line feed) the library escapes itself, after it has counted the text against a cell's limit.
bool IsSheetEscaped(char16_t u) {
    return u == 0 || u >= 0xFFFE || (u >= 0xD800 && u < 0xE000);
}

bool IsHexDigit(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Whether the text at `at` reads as the escape "_xHHHH_".
bool LooksEscaped(const char16_t* p, qsizetype at, qsizetype n) {
    return at + 6 < n && p[at] == u'_' && p[at + 1] == u'x' && IsHexDigit(p[at + 2]) &&
           IsHexDigit(p[at + 3]) && IsHexDigit(p[at + 4]) && IsHexDigit(p[at + 5]) && p[at + 6] == u'_';
}

QByteArray SheetText(const QString& text) {
    const auto* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // Nearly every text has nothing to escape: one pass finds out.
    qsizetype i = 0;
    while (i < n && !IsSheetEscaped(p[i]) && !(p[i] == u'_' && i + 1 < n && p[i + 1] == u'x')) ++i;
    if (i == n) return text.toUtf8();
    QString out;
    out.reserve(n + 16);
    out.append(QStringView(p, i));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (; i < n; ++i) {
        const char16_t u = p[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            out.append(QStringView(p + i, 2));
            ++i;
        } else if (IsSheetEscaped(u) || LooksEscaped(p, i, n)) {
            const char16_t e = IsSheetEscaped(u) ? u : u'_';
            out += QLatin1String("_x");
            for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(kHex[(e >> shift) & 0xF]);
            out += QLatin1Char('_');
        } else {
            out += QChar(u);
        }
    }
    return out.toUtf8();
}

// What a package read back holds: its size and its parts' sizes as stored, and of the sheet its rows and
// cells.
struct PackageCheck {
    bool whole = false;
    quint64 fileSize = 0;
    quint64 allParts = 0;
    qint64 rows = 0;
    qint64 cells = 0;
};

quint32 U32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 U16(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// Inflates one part and reads it as XML to its end: a part cut short is no whole XML document, even where
// its zip entry is sound (the library zips the temporary file it wrote, cut or not).
bool PartIsWhole(const QByteArray& zip, qsizetype data, quint32 compressed, quint32 size, quint32 crc,
                 int method, bool isSheet, PackageCheck& check, const std::function<void(quint64)>& read) {
    if (data < 0 || data + qsizetype(compressed) > zip.size()) return false;
    QXmlStreamReader xml;
    quint64 produced = 0;
    uLong sum = crc32(0, nullptr, 0);
    auto take = [&](const char* bytes, size_t n) {
        if (read && (produced >> 20) != ((produced + n) >> 20)) read(check.allParts - size + produced + n);
        produced += n;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n));
        xml.addData(QByteArray::fromRawData(bytes, static_cast<qsizetype>(n)));
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (isSheet && token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("row")) ++check.rows;
                if (xml.name() == QLatin1String("c")) ++check.cells;
            }
        }
    };
    if (method == 0) {
        if (compressed != size) return false;
        take(zip.constData() + data, compressed);
    } else if (method == Z_DEFLATED) {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = compressed;
        char out[65536];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_OK || rc == Z_STREAM_END) take(out, sizeof out - z.avail_out);
        }
        const bool ended = rc == Z_STREAM_END && z.avail_in == 0;
        inflateEnd(&z);
        if (!ended) return false;
    } else {
        return false;
    }
    if (produced != size || sum != crc) return false;
    // Every part the library writes is XML; one that is not read to its end was cut.
    return !xml.hasError() && xml.tokenType() == QXmlStreamReader::EndDocument;
}

// Reads a written package back: its directory, every part present, each inflating to its recorded size and
// checksum and reading as a whole XML document, and the sheet holding the rows and cells given to it.
PackageCheck CheckPackage(int fd, bool hasTexts, const std::function<void(quint64)>& read) {
    PackageCheck check;
    QFile f;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return check;
    const QByteArray zip = f.readAll();
    check.fileSize = quint64(zip.size());
    // The end record: 22 bytes and a comment of at most 65535.
    qsizetype end = -1;
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at) {
        if (U32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0) return check;
    const int entries = U16(zip, end + 10);
    qsizetype at = U32(zip, end + 16);
    std::map<QString, bool> parts;
    for (int i = 0; i < entries; ++i) {
        if (at + 46 > end || U32(zip, at) != 0x02014b50) return check;
        const int method = U16(zip, at + 10);
        const quint32 crc = U32(zip, at + 16), compressed = U32(zip, at + 20), size = U32(zip, at + 24);
        const int nameLen = U16(zip, at + 28), extraLen = U16(zip, at + 30), commentLen = U16(zip, at + 32);
        const qsizetype local = U32(zip, at + 42);
        if (at + 46 + nameLen > end) return check;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;
        if (local + 30 > zip.size() || U32(zip, local) != 0x04034b50) return check;
        const qsizetype data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
        check.allParts += size;
        const bool isSheet = name == QLatin1String("xl/worksheets/sheet1.xml");
        parts[name] = PartIsWhole(zip, data, compressed, size, crc, method, isSheet, check, read);
    }
    QStringList needed = {"[Content_Types].xml", "_rels/.rels",         "docProps/app.xml",
                          "docProps/core.xml",   "xl/workbook.xml",     "xl/_rels/workbook.xml.rels",
                          "xl/styles.xml",       "xl/theme/theme1.xml", "xl/worksheets/sheet1.xml"};
    if (hasTexts) needed << QStringLiteral("xl/sharedStrings.xml");
    check.whole =
        std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.second; }) &&
        std::all_of(needed.begin(), needed.end(), [&](const QString& n) { return parts.count(n) > 0; });
    return check;
}

// The room left on the disk of folder, in bytes; -1 when the system does not tell it.
qint64 RoomIn(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

int Digits(quint64 n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// The letters of a column's name (A, AB, XFD).
int ColumnLetters(size_t col) {
    return col < 26 ? 1 : col < 26 + 26 * 26 ? 2 : 3;
}

// The size of the largest part the library writes for these rows before zipping: the sheet or the table
// of distinct texts, each counted as the library writes it (a row with the span of its block of 16 rows,
// `<c r="B12" t="s"><v>7</v></c>` per text, `<si><t>text</t></si>` per distinct text), plus the parts'
// fixed heads.
// The bytes written so far into the library's parts in folder, which it removes from the folder as it makes
// them and reaches through the files it keeps open.
qint64 PartBytes(const QString& folder) {
    qint64 bytes = 0;
    const QString prefix = folder + QLatin1Char('/');
    const QDir open(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : open.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (!fd.symLinkTarget().startsWith(prefix)) continue;
        struct stat st {};
        if (::stat(QFile::encodeName(fd.absoluteFilePath()).constData(), &st) == 0) bytes += st.st_size;
    }
    return bytes;
}

quint64 LargestPart(const std::vector<std::vector<QString>>& rows,
                    const std::function<void(Workbook::Stage, qint64)>& progress) {
    QHash<QString, quint64> index;
    quint64 sheet = 1024, texts = 256;
    quint64 count = 0;
    for (size_t block = 0; block < rows.size(); block += 16) {
        if (progress && (block & 4095) == 0) progress(Workbook::Stage::Measuring, static_cast<qint64>(block));
        const size_t end = std::min(rows.size(), block + 16);
        size_t first = SIZE_MAX, last = 0;
        for (size_t r = block; r < end; ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) {
                    first = std::min(first, c);
                    last = std::max(last, c);
                }
        for (size_t r = block; r < end; ++r) {
            bool any = false;
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const QString& t = rows[r][c];
                if (t.isEmpty()) continue;
                any = true;
                ++count;
                auto it = index.constFind(t);
                if (it == index.constEnd()) {
                    it = index.insert(t, index.size());
                    const QByteArray utf8 = SheetText(t);
                    quint64 size = 18 + quint64(utf8.size());
                    for (const char ch : utf8) {
                        if (ch == '&') size += 4;
                        if (ch == '<' || ch == '>') size += 3;
                        // The library's own escape, _xHHHH_.
                        if (ch > 0 && ch < 0x20 && ch != '\t' && ch != '\n') size += 6;
                    }
                    if (t.front().isSpace() || t.back().isSpace()) size += 21;  // xml:space="preserve"
                    texts += size;
                }
                sheet += 25 + ColumnLetters(c) + Digits(r + 1) + Digits(*it);
            }
            if (any) sheet += 26 + Digits(r + 1) + Digits(first + 1) + Digits(last + 1);
        }
    }
    texts += 2 * Digits(count) + 2 * Digits(index.size());
    return std::max(sheet, texts);
}

QString SizeText(quint64 bytes) {
    constexpr quint64 kKB = 1024, kMB = 1024 * 1024;
    if (bytes < kMB) return QStringLiteral("%1 KB").arg((bytes + kKB - 1) / kKB);
    return QStringLiteral("%1 MB").arg((bytes + kMB - 1) / kMB);
}

}  // namespace

bool Workbook::SetText(int row, int col, const QString& text) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) return false;
    if (text.size() > kMaxTextLength) return false;
    // The library refuses a text of more characters than a cell holds as it is handed over, escapes and all
    // (seven characters each at most): a shorter text cannot have that many.
    if (text.size() > kMaxTextLength / 7) {
        const QByteArray handed = SheetText(text);
        const auto characters = std::count_if(handed.begin(), handed.end(), [](char b) {
            return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
        });
        if (characters > kMaxTextLength) return false;
    }
    if (static_cast<size_t>(row) >= rows_.size()) {
        if (text.isEmpty()) return true;
        rows_.resize(row + 1);
    }
    auto& cells = rows_[row];
    if (static_cast<size_t>(col) >= cells.size()) {
        if (text.isEmpty()) return true;
        cells.resize(col + 1);
    }
    cells[col] = text;
    return true;
}

QString Workbook::Text(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows_.size()) return QString();
    const auto& cells = rows_[row];
    return static_cast<size_t>(col) < cells.size() ? cells[col] : QString();
}

bool Workbook::Save(const QString& path, QString* error,
                    const std::function<void(Stage, qint64)>& progress) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    auto cannotWrite = [&](const QString& why) {
        return fail(QStringLiteral("无法写入%1：%2。").arg(QDir::toNativeSeparators(path), why));
    };
    auto systemReason = [](int err) { return ui::SystemReason(err, ui::FileUse::Write); };
    if (path.isEmpty()) return fail(QStringLiteral("没有文件名。"));
    const QString refused = ui::RefuseOwnFile(path);
    if (!refused.isEmpty()) return fail(refused);
    const QFileInfo target(path);
    if (target.isDir()) return fail(QStringLiteral("%1是文件夹。").arg(QDir::toNativeSeparators(path)));
    if (!target.absoluteDir().exists()) return cannotWrite(systemReason(ENOENT));
    // A chosen name that is a link keeps leading to the new workbook.
    const QString destination = ui::FileBehind(target.absoluteFilePath());
    const QString folder = QFileInfo(destination).absolutePath();
    // The new workbook replaces the old one through the folder, which would undo a file made read-only: it
    // is refused as a write into it would be. A file nobody may write is read-only for the superuser too.
    struct stat st {};
    const QByteArray targetName = QFile::encodeName(destination);
    const bool replaces = ::stat(targetName.constData(), &st) == 0;
    if (replaces) {
        if (::access(targetName.constData(), W_OK) != 0) return cannotWrite(systemReason(errno));
        if ((st.st_mode & 0222) == 0) return cannotWrite(systemReason(EACCES));
    }
    // What an export or printout killed half way left here or in the temporary folder goes first.
    const QString systemTemp = ui::TempFolder();
    const bool ownTemp = QFileInfo(systemTemp).canonicalFilePath() != QFileInfo(folder).canonicalFilePath();
    ui::RemoveDeadScratch(folder);
    if (ownTemp) ui::RemoveDeadScratch(systemTemp);
    // The workbook is written beside the target, with the rights and group of the file it replaces.
    ui::ScratchFile package;
    if (!package.MakeFile(folder, QStringLiteral("xlsx"), replaces ? &st : nullptr, true))
        return cannotWrite(systemReason(errno));

    // The library first writes each part whole and uncompressed to a file of its own (the sheet many times
    // the workbook's size), then zips it into the package: the parts go into the temporary folder when
    // they fit there, so that the target holds only the package; else beside it, where the target must
    // hold both.
    const quint64 need = LargestPart(rows_, progress);
    struct Home {
        QString folder;
        qint64 room;
        bool full = false;  // it lacked room for the parts
        int refused = 0;    // why nothing could be written into it
    };
    std::vector<Home> homes;
    if (ownTemp) homes.push_back({systemTemp, RoomIn(systemTemp)});
    homes.push_back({folder, RoomIn(folder)});
    auto fits = [&](const Home& h, quint64 bytes) { return h.room < 0 || quint64(h.room) >= bytes; };
    // Where the parts surely fit first, then where they might (the size is reckoned, not known).
    std::stable_partition(homes.begin(), homes.end(), [&](const Home& h) { return fits(h, need); });
    auto isRoom = [](int err) { return err == ENOSPC || err == EDQUOT; };
    bool packageFull = false;  // the target lacked room for the package itself
    for (Home& home : homes) {
        if (!fits(home, need - need / 16)) {
            home.full = true;
            continue;
        }
        ui::ScratchFile parts;
        if (!parts.MakeFolder(home.folder, QStringLiteral("xlsx"), true)) {
            const int err = errno;
            if (isRoom(err))
                home.full = true;
            else
                home.refused = err ? err : EIO;
            continue;
        }
        const QByteArray tmpdir = QFile::encodeName(parts.Path());
        const QByteArray packageName = QFile::encodeName(package.Path());
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        lxw_workbook* book = workbook_new_opt(packageName.constData(), &options);
        if (!book) return cannotWrite(systemReason(errno));
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_error rc = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
        for (size_t r = 0; rc == LXW_NO_ERROR && r < rows_.size(); ++r) {
            if (progress && (r & 4095) == 0) progress(Stage::Writing, static_cast<qint64>(r));
            for (size_t c = 0; rc == LXW_NO_ERROR && c < rows_[r].size(); ++c) {
                if (rows_[r][c].isEmpty()) continue;
                // The text handed over holds no NUL: the library's C string carries all of it.
                const QByteArray utf8 = SheetText(rows_[r][c]);
                rc = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                            utf8.constData(), nullptr);
            }
        }
        // Closing writes the file; it is also what frees the workbook, so it runs after a failed cell too.
        // The library reports a failed write of its files only as such; the system's reason is left in
        // errno.
        // Closing writes every part and zips it into the package, a while for a large sheet: meanwhile the
        // bytes written so far are told every quarter of a second.
        std::atomic<bool> closing{true};
        std::thread teller;
        if (progress)
            teller = std::thread([&] {
                // A part goes once zipped into the package: the count keeps the most a part held, and adds
                // the package as it grows.
                qint64 most = 0;
                for (int tick = 1; closing; ++tick) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    if (tick % 10 != 0 || !closing) continue;
                    most = std::max(most, PartBytes(parts.Path()));
                    progress(Stage::Packing, most + QFileInfo(package.Path()).size());
                }
            });
        errno = 0;
        const lxw_error closed = workbook_close(book);
        const int closeErr = errno;
        closing = false;
        if (teller.joinable()) teller.join();
        if (rc == LXW_NO_ERROR) rc = closed;
        if (rc != LXW_NO_ERROR) {
            if (!IsFileRc(rc) || !IsWriteErrno(closeErr)) return cannotWrite(LibraryReason(rc));
            if (!isRoom(closeErr)) return cannotWrite(systemReason(closeErr));
            // Its own temporary files are the parts; every other file operation is the package's.
            const bool inParts = rc == LXW_ERROR_CREATING_TMPFILE || rc == LXW_ERROR_READING_TMPFILE;
            if (inParts || home.folder == folder) {
                home.full = true;
                continue;
            }
            packageFull = true;
            break;
        }
        // The library does not hear of a failed write into its own temporary files: the package is read
        // back whole before it takes the chosen name.
        if (progress) progress(Stage::Checking, 0);
        qint64 rows = 0, cells = 0;
        for (const auto& r : rows_) {
            const auto filled =
                std::count_if(r.begin(), r.end(), [](const QString& t) { return !t.isEmpty(); });
            cells += filled;
            rows += filled > 0;
        }
        const PackageCheck check = CheckPackage(package.Fd(), cells > 0, [&](quint64 bytes) {
            if (progress) progress(Stage::Checking, static_cast<qint64>(bytes));
        });
        if (!check.whole || check.rows != rows || check.cells != cells) {
            // A part cut short, with no failure heard: the system's reason is still in errno when nothing
            // changed it since; else the limits and the room of the folders tell it.
            int err = IsWriteErrno(closeErr) ? closeErr : ui::ShortWriteReason(home.folder, need);
            if (!err) err = ui::ShortWriteReason(folder, check.fileSize);
            if (!err) return cannotWrite(QStringLiteral("文件没有写完整"));
            if (!isRoom(err)) return cannotWrite(systemReason(err));
            home.full = true;
            continue;
        }
        if (::fsync(package.Fd()) != 0) {
            const int err = errno;
            if (!isRoom(err)) return cannotWrite(systemReason(err));
            packageFull = true;
            break;
        }
        if (std::rename(packageName.constData(), targetName.constData()) != 0)
            return cannotWrite(systemReason(errno));
        package.Release();
        ui::SyncFolder(folder);
        return true;
    }

    // Nowhere to write: the folders' own reasons, each naming its folder.
    package.Remove();
    auto homeOf = [&](const QString& f) {
        return *std::find_if(homes.begin(), homes.end(), [&](const Home& h) { return h.folder == f; });
    };
    const Home targetHome = homeOf(folder);
    const QString targetFolder = QDir::toNativeSeparators(folder);
    if (packageFull)
        return cannotWrite(QStringLiteral("磁盘空间不足（目标文件夹%1的可用空间不够）").arg(targetFolder));
    if (targetHome.refused) return cannotWrite(systemReason(targetHome.refused));
    QString text = QStringLiteral("磁盘空间不足（导出时要先写出约%1未压缩的临时数据，").arg(SizeText(need));
    const QString tempFolder = QDir::toNativeSeparators(systemTemp);
    if (!ownTemp) {
        text += QStringLiteral("目标文件夹%1的可用空间不够）").arg(targetFolder);
    } else {
        const Home temp = homeOf(systemTemp);
        if (temp.refused)
            text += QStringLiteral("目标文件夹%1的可用空间不够，临时文件夹%2无法写入：%3）")
                        .arg(targetFolder, tempFolder, systemReason(temp.refused));
        else
            text +=
                QStringLiteral("临时文件夹%1和目标文件夹%2的可用空间都不够）").arg(tempFolder, targetFolder);
    }
    return cannotWrite(text);
}

}  // namespace excel
