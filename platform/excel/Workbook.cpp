#include "excel/Workbook.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>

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

    lxw_workbook* book = workbook_new(tempName.constData());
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
    if (std::rename(tempName.constData(), targetName.constData()) != 0) {
        const int err = errno;
        QFile::remove(temp);
        return cannotWrite(systemReason(err));
    }
    return true;
}

}  // namespace excel
