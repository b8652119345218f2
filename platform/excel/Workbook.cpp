#include "excel/Workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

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
                 int method, bool isSheet, PackageCheck& check) {
    if (data < 0 || data + qsizetype(compressed) > zip.size()) return false;
    QXmlStreamReader xml;
    quint64 produced = 0;
    uLong sum = crc32(0, nullptr, 0);
    auto take = [&](const char* bytes, size_t n) {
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
PackageCheck CheckPackage(const QString& path, bool hasTexts) {
    PackageCheck check;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return check;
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
        parts[name] = PartIsWhole(zip, data, compressed, size, crc, method, isSheet, check);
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

// Forces the file to the disk, so a file system that reports a failed write only then is heard.
int SyncFile(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

}  // namespace

bool Workbook::SetText(int row, int col, const QString& text) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) return false;
    if (text.size() > kMaxTextLength) return false;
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

bool Workbook::Save(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    auto cannotWrite = [&](const QString& why) {
        return fail(QStringLiteral("无法写入%1：%2。").arg(QDir::toNativeSeparators(path), why));
    };
    auto systemReason = [](int err) { return ui::SystemReason(err, ui::FileUse::Write); };
    if (path.isEmpty()) return fail(QStringLiteral("没有文件名。"));
    const QFileInfo target(path);
    if (target.isDir()) return fail(QStringLiteral("%1是文件夹。").arg(QDir::toNativeSeparators(path)));
    if (!target.absoluteDir().exists()) return cannotWrite(systemReason(ENOENT));
    // The new workbook replaces the old one through the folder, which would undo a file made read-only: it
    // is refused as a write into it would be. A file nobody may write is read-only for the superuser too.
    struct stat st {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    if (::stat(targetName.constData(), &st) == 0) {
        if (::access(targetName.constData(), W_OK) != 0) return cannotWrite(systemReason(errno));
        if ((st.st_mode & 0222) == 0) return cannotWrite(systemReason(EACCES));
    }
    // A name of fixed length, so that any name the target may have leaves room for it.
    const QString temp =
        QDir(target.absolutePath())
            .filePath(QStringLiteral(".xlsx-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const QByteArray tempName = QFile::encodeName(temp);

    // The library writes each part to a temporary file of its own before it zips them; they go into the
    // target's folder, so they meet the same room and limits as the workbook itself.
    QByteArray tmpdir = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        const int err = errno;
        return cannotWrite(systemReason(err));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error rc = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (size_t r = 0; rc == LXW_NO_ERROR && r < rows_.size(); ++r) {
        for (size_t c = 0; rc == LXW_NO_ERROR && c < rows_[r].size(); ++c) {
            if (rows_[r][c].isEmpty()) continue;
            const QByteArray utf8 = rows_[r][c].toUtf8();
            rc = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                        utf8.constData(), nullptr);
        }
    }
    // Closing writes the file; it is also what frees the workbook, so it runs after a failed cell too. The
    // library reports a failed write of its files only as such; the system's reason is left in errno.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeErr = errno;
    if (rc == LXW_NO_ERROR) rc = closed;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (!QFileInfo(target.absolutePath()).isWritable()) return cannotWrite(systemReason(EACCES));
        return cannotWrite(IsFileRc(rc) && IsWriteErrno(closeErr) ? systemReason(closeErr) : LibraryReason(rc));
    }
    // The library does not hear of a failed write into its own temporary files: the package is read back
    // whole before it takes the chosen name.
    qint64 rows = 0, cells = 0;
    for (const auto& r : rows_) {
        const auto filled = std::count_if(r.begin(), r.end(), [](const QString& t) { return !t.isEmpty(); });
        cells += filled;
        rows += filled > 0;
    }
    const PackageCheck check = CheckPackage(temp, cells > 0);
    if (!check.whole || check.rows != rows || check.cells != cells) {
        QFile::remove(temp);
        // The system's reason for the library's failed write is still in errno when nothing changed it
        // since; else the limits and the folder's free room tell it.
        const int err =
            IsWriteErrno(closeErr)
                ? closeErr
                : ui::ShortWriteReason(target.absolutePath(), std::max(check.fileSize, check.allParts));
        return cannotWrite(err ? systemReason(err) : QStringLiteral("文件没有写完整"));
    }
    if (const int err = SyncFile(tempName)) {
        QFile::remove(temp);
        return cannotWrite(systemReason(err));
    }
    if (std::rename(tempName.constData(), targetName.constData()) != 0) {
        const int err = errno;
        QFile::remove(temp);
        return cannotWrite(systemReason(err));
    }
    return true;
}

}  // namespace excel
