#include "ini/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ui/ScratchFile.h"
#include "ui/SystemReason.h"

namespace ini {

namespace {

// ---- Encoding ----

bool IsAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The text of UTF-8 bytes; *ok false when they are not valid UTF-8.
QString FromUtf8(const QByteArray& bytes, bool* ok) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    *ok = !utf8.hasError();
    return text;
}

// Decodes GB18030 lines; one converter serves a whole file (making one is the costly part).
class Gb18030 {
public:
    Gb18030() : decoder_("GB18030", QStringDecoder::Flag::Stateless) {}
    // *ok false when the bytes hold something that is no character.
    QString Decode(const QByteArray& bytes, bool* ok = nullptr) {
        if (!decoder_.isValid()) {
            if (ok) *ok = false;
            return QString::fromLatin1(bytes);
        }
        const QString text = decoder_.decode(bytes);
        if (ok) *ok = !text.contains(QChar::ReplacementCharacter);
        return text;
    }

private:
    QStringDecoder decoder_;
};

QByteArray ToGb18030(const QString& text) {
    QStringEncoder gb("GB18030");
    return gb.isValid() ? QByteArray(gb.encode(text)) : text.toUtf8();
}

// Every character beyond ASCII is Chinese script or the punctuation Chinese text uses. GBK bytes that happen
// to be valid UTF-8 mostly decode to Latin, Greek or Cyrillic letters (2-byte sequences), rarely to this.
bool ChineseText(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) continue;
        const bool chinese =
            (c >= 0x2000 && c <= 0x206F) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x303F) ||
            (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
            (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
        if (!chinese) return false;
    }
    return true;
}

// The bytes are laid out as GBK of the common character set (GB2312: symbols in rows A1-A9, characters in
// rows B0-F7, second byte A1-FE), which is what texts typed on the old system are made of.
bool CommonGbkBytes(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        if (i + 1 >= bytes.size()) return false;
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        if (b < 0xA1 || (b > 0xA9 && b < 0xB0) || b > 0xF7 || t < 0xA1 || t > 0xFE) return false;
        ++i;
    }
    return true;
}

// ---- The file as lines ----

struct Line {
    QByteArray raw;  // the bytes in the file, without the line break
    QByteArray eol;  // the line's break as in the file; empty for a last line without one
    QString text;
    bool changed = false;  // new or changed: encoded afresh when written
};

struct Document {
    QByteArray bom;
    bool utf8 = true;  // changed text is written in UTF-8, else in GB18030
    QByteArray newline = "\r\n";
    std::vector<Line> lines;
};

// How a file's lines read. A file that is valid UTF-8 as a whole is UTF-8, unless every line with more than
// ASCII reads as common GBK and none as Chinese in UTF-8 (a small file of the old system whose texts all
// happen to be valid UTF-8: "学习" is "ѧϰ" in UTF-8). Any other file is GBK; a line of it is UTF-8 only where
// it reads as Chinese in UTF-8 and either cannot be common GBK or the file has such a line elsewhere (it was
// extended with UTF-8 text, and a line that reads as Chinese both ways is more likely that text).
void Decode(Document* doc) {
    struct Reading {
        bool ascii = true, validUtf8 = true, chinese = false, gbk = false, gbDecoded = false;
        QString utf8Text, gbText;
    };
    Gb18030 gb;
    std::vector<Reading> r(doc->lines.size());
    bool allUtf8 = true, anyWide = false, allLookGbk = true, utf8Evidence = false;
    for (size_t i = 0; i < doc->lines.size(); ++i) {
        const QByteArray& raw = doc->lines[i].raw;
        Reading& x = r[i];
        x.ascii = IsAscii(raw);
        if (x.ascii) continue;
        x.utf8Text = FromUtf8(raw, &x.validUtf8);
        x.chinese = x.validUtf8 && ChineseText(x.utf8Text);
        if (CommonGbkBytes(raw)) {
            x.gbText = gb.Decode(raw, &x.gbk);
            x.gbDecoded = true;
        }
        allUtf8 = allUtf8 && x.validUtf8;
        anyWide = true;
        if (!(x.gbk && !x.chinese)) allLookGbk = false;
        if (x.chinese && !x.gbk) utf8Evidence = true;
    }
    // A byte-order mark says UTF-8 whatever the lines look like (a line that is not is a hand edit).
    const bool marked = !doc->bom.isEmpty();
    const bool fileUtf8 = allUtf8 && (marked || !(anyWide && allLookGbk));
    doc->utf8 = fileUtf8 || marked;
    for (size_t i = 0; i < doc->lines.size(); ++i) {
        Line& l = doc->lines[i];
        Reading& x = r[i];
        if (x.ascii) {
            l.text = QString::fromLatin1(l.raw);
            continue;
        }
        bool utf8;
        if (fileUtf8)
            utf8 = true;
        else if (marked)
            utf8 = x.validUtf8;
        else
            utf8 = x.chinese && (!x.gbk || utf8Evidence);
        if (utf8)
            l.text = std::move(x.utf8Text);
        else
            l.text = x.gbDecoded ? std::move(x.gbText) : gb.Decode(l.raw);
    }
}

Document Parse(const QByteArray& data) {
    Document doc;
    QByteArray body = data;
    if (body.startsWith("\xEF\xBB\xBF")) {
        doc.bom = body.left(3);
        body.remove(0, 3);
    }
    doc.newline = body.contains("\r\n") || !body.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");
    // CR and LF never occur inside a GBK character, so the bytes split into lines before decoding.
    qsizetype start = 0;
    const qsizetype n = body.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = body[i];
        if (c != '\n' && c != '\r') continue;
        Line l;
        l.raw = body.mid(start, i - start);
        if (c == '\r' && i + 1 < n && body[i + 1] == '\n') {
            l.eol = "\r\n";
            ++i;
        } else {
            l.eol = QByteArray(1, c);
        }
        doc.lines.push_back(std::move(l));
        start = i + 1;
    }
    if (start < n) doc.lines.push_back(Line{body.mid(start), QByteArray(), QString(), false});
    Decode(&doc);
    return doc;
}

enum class Encoding { Kept, Utf8, Gb18030 };

// The file's bytes: lines not changed as they were, changed ones encoded afresh (Kept: in the file's own
// encoding; otherwise every line in the one given).
QByteArray Serialize(const Document& doc, Encoding encoding) {
    // A byte-order mark in front of GB18030 would make its lines read as UTF-8 where they can.
    QByteArray out = encoding == Encoding::Gb18030 ? QByteArray() : doc.bom;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const Line& l = doc.lines[i];
        const bool fresh = l.changed || encoding != Encoding::Kept;
        const bool utf8 = encoding == Encoding::Utf8 || (encoding == Encoding::Kept && doc.utf8);
        out += fresh ? (utf8 ? l.text.toUtf8() : ToGb18030(l.text)) : l.raw;
        out += l.eol.isEmpty() && i + 1 < doc.lines.size() ? doc.newline : l.eol;
    }
    return out;
}

// Bytes that read back as the document's texts: its own bytes kept where possible, else the whole file in
// one encoding. False when none does (no such text is known).
bool Encode(const Document& doc, QByteArray* out) {
    for (const Encoding e : {Encoding::Kept, Encoding::Utf8, Encoding::Gb18030}) {
        QByteArray bytes = Serialize(doc, e);
        const Document back = Parse(bytes);
        bool same = back.lines.size() == doc.lines.size();
        for (size_t i = 0; same && i < doc.lines.size(); ++i) same = back.lines[i].text == doc.lines[i].text;
        if (same) {
            *out = std::move(bytes);
            return true;
        }
    }
    return false;
}

// "[name]" → name, else a null string.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0) return t.mid(1, close - 1).trimmed();
    }
    return QString();
}

bool SplitKey(const QString& line, QString* key, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';'))) return false;
    *key = line.left(eq).trimmed();
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

// A value in matching quotes is given without them, as the Windows functions do.
QString Unquoted(const QString& value) {
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

using Lines = std::vector<Line>;

// Index of the section header line, or -1.
int FindSection(const Lines& lines, const QString& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString s = SectionName(lines[i].text);
        if (!s.isNull() && s.compare(section.trimmed(), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

// One past the last line of the section starting at header index h.
int SectionEnd(const Lines& lines, int h) {
    int i = h + 1;
    while (i < static_cast<int>(lines.size()) && SectionName(lines[i].text).isNull()) ++i;
    return i;
}

int FindKey(const Lines& lines, int h, const QString& key) {
    const int end = SectionEnd(lines, h);
    for (int i = h + 1; i < end; ++i) {
        QString k;
        if (SplitKey(lines[i].text, &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Line NewLine(const Document& doc, const QString& text) {
    return Line{QByteArray(), doc.newline, text, true};
}

QString OneLine(QString value) {
    return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// At the end of the file (a last line without a break gets one when written).
void Append(Document* doc, const QString& text) {
    doc->lines.push_back(NewLine(*doc, text));
}

void ApplyWrite(Document* doc, const QString& section, const QString& key, const QString& value) {
    const QString v = OneLine(value);
    Lines& lines = doc->lines;
    const int h = FindSection(lines, section);
    if (h < 0) {
        Append(doc, QLatin1Char('[') + section + QLatin1Char(']'));
        Append(doc, key + QLatin1Char('=') + v);
        return;
    }
    const int k = FindKey(lines, h, key);
    if (k >= 0) {
        QString name, old;
        SplitKey(lines[k].text, &name, &old);
        // A value that reads as it is asked to stays as its bytes are.
        if (old == v) return;
        lines[k].text = name + QLatin1Char('=') + v;
        lines[k].changed = true;
        return;
    }
    // After the section's last non-blank line.
    int end = SectionEnd(lines, h);
    while (end > h + 1 && lines[end - 1].text.trimmed().isEmpty()) --end;
    lines.insert(lines.begin() + end, NewLine(*doc, key + QLatin1Char('=') + v));
}

void ApplyDeleteKey(Document* doc, const QString& section, const QString& key) {
    const int h = FindSection(doc->lines, section);
    if (h < 0) return;
    const int k = FindKey(doc->lines, h, key);
    if (k >= 0) doc->lines.erase(doc->lines.begin() + k);
}

void ApplyDeleteSection(Document* doc, const QString& section) {
    const int h = FindSection(doc->lines, section);
    if (h < 0) return;
    const int end = SectionEnd(doc->lines, h);
    doc->lines.erase(doc->lines.begin() + h, doc->lines.begin() + end);
}

void ApplyAddSection(Document* doc, const QString& section, const QList<QPair<QString, QString>>& keys) {
    if (FindSection(doc->lines, section) >= 0) return;
    Append(doc, QLatin1Char('[') + section + QLatin1Char(']'));
    for (const auto& [key, value] : keys) Append(doc, key + QLatin1Char('=') + OneLine(value));
}

// ---- Files ----

thread_local QString tLastError;
std::atomic<long long> gLockWaitMs{5000};

bool Fail(const QString& text) {
    tLastError = text;
    return false;
}

bool FailWrite(int err, const QString& file) {
    return Fail(ui::SettingsNotSaved(err, file));
}

// The file a name leads to (links followed), so every name of one file shares its lock and the link stays.
QString Resolved(const QString& file) {
    const QFileInfo fi(file);
    if (char* real = ::realpath(QFile::encodeName(file).constData(), nullptr)) {
        const QString out = QFile::decodeName(real);
        std::free(real);
        return out;
    }
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? fi.absoluteFilePath() : dir + QLatin1Char('/') + fi.fileName();
}

bool SetLock(int fd, short type, off_t byte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The lock of one read-change-replace: byte 0 of <file>.lock held exclusively. A writer that has to wait
// marks byte 1 while it waits, and a writer letting go of the lock pauses when it sees such a mark, so a
// program that saves key after key cannot keep the other waiting until it gives up.
class WriteLock {
public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() { Release(); }

    bool Take(const QString& target, const struct stat* file) {
        const QByteArray name = QFile::encodeName(target + QStringLiteral(".lock"));
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // As accessible as the file itself, so whoever may save the settings may lock them.
            const mode_t mode = file ? (file->st_mode & 0666) : 0666;
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0 && file) (void)::fchmod(fd, mode);
            if (fd < 0 && errno == EEXIST) fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        }
        if (fd < 0) return FailWrite(errno, target);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(gLockWaitMs.load());
        bool marked = false;
        while (!SetLock(fd, F_WRLCK, 0)) {
            const int err = errno;
            if ((err != EAGAIN && err != EACCES) || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                if (err == EAGAIN || err == EACCES)
                    return Fail(QStringLiteral("设置文件%1正被其他工作站保存，设置未保存，请稍后再试。")
                                    .arg(QDir::toNativeSeparators(target)));
                return Fail(
                    QStringLiteral("设置文件%1无法锁定（%2），设置未保存。")
                        .arg(QDir::toNativeSeparators(target), ui::SystemReason(err, ui::FileUse::Write)));
            }
            if (!marked) marked = SetLock(fd, F_RDLCK, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (marked) SetLock(fd, F_UNLCK, 1);
        fd_ = fd;
        return true;
    }

    void Release() {
        if (fd_ < 0) return;
        SetLock(fd_, F_UNLCK, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1;
        fl.l_len = 1;
        const bool waiting = ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        ::close(fd_);
        fd_ = -1;
        if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

private:
    int fd_ = -1;
};

// The file's bytes; *exists false for a missing file. False when it exists and cannot be read.
bool ReadBytes(const QString& file, QByteArray* data, bool* exists, int* err) {
    *exists = false;
    data->clear();
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return errno == ENOENT;
    }
    *exists = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data->append(buf, n);
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Files of a write that was killed on its way beside target: exactly the names this writer gives, whose
// writer is gone.
void RemoveDeadCopies(const QString& target) {
    const QFileInfo fi(target);
    ui::RemoveDeadScratch(fi.absolutePath(), {fi.fileName()});
}

// Writes bytes to a new file beside target, syncs it and renames it over target; every step checked, and
// on any failure the new file is removed and target left alone. `old` is target's status when it exists.
bool Replace(const QString& target, const QByteArray& bytes, const struct stat* old) {
    const QFileInfo fi(target);
    const QString dir = fi.absolutePath();
    RemoveDeadCopies(target);

    ui::ScratchFile scratch;
    if (!scratch.MakeFile(dir, fi.fileName(), old)) return FailWrite(errno, target);
    const QByteArray tmp = QFile::encodeName(scratch.Path());
    const int fd = scratch.Fd();
    // On a failure the new file goes (the file this write made and still holds); target stays as it was.
    const auto abandon = [&](int err) {
        scratch.Remove();
        return FailWrite(err, target);
    };
    if (!WriteAll(fd, bytes)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    // Renamed while still locked, so no sweep takes it for a dead one meanwhile.
    if (::rename(tmp.constData(), QFile::encodeName(target).constData()) != 0) return abandon(errno);
    scratch.Release();
    // The rename itself reaches the disk with the folder.
    const int d = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        (void)::fsync(d);
        ::close(d);
    }
    return true;
}

bool Load(const QString& file, Document* doc) {
    QByteArray data;
    bool exists = false;
    int err = 0;
    if (!ReadBytes(file, &data, &exists, &err) || !exists) return false;
    *doc = Parse(data);
    return true;
}

}  // namespace

void Changes::Write(const QString& section, const QString& key, const QString& value) {
    ops_.push_back({Op::Write, section, key, value, {}});
}

void Changes::DeleteKey(const QString& section, const QString& key) {
    ops_.push_back({Op::DeleteKey, section, key, {}, {}});
}

void Changes::DeleteSection(const QString& section) {
    ops_.push_back({Op::DeleteSection, section, {}, {}, {}});
}

void Changes::AddSection(const QString& section, const QList<QPair<QString, QString>>& keys) {
    ops_.push_back({Op::AddSection, section, {}, {}, keys});
}

namespace {

// The file's new bytes after the changes, read from the disk now. False (with LastError set) when the file
// cannot be read or its texts cannot be written back.
bool Changed(const QString& target, const Changes& changes, QByteArray* data, bool* exists, QByteArray* out) {
    int err = 0;
    if (!ReadBytes(target, data, exists, &err))
        return Fail(QStringLiteral("设置文件%1无法读取（%2），设置未保存。")
                        .arg(QDir::toNativeSeparators(target), ui::SystemReason(err)));
    Document doc = Parse(*data);
    for (const Changes::Op& op : changes.Ops()) {
        switch (op.kind) {
            case Changes::Op::Write:
                ApplyWrite(&doc, op.section, op.key, op.value);
                break;
            case Changes::Op::DeleteKey:
                ApplyDeleteKey(&doc, op.section, op.key);
                break;
            case Changes::Op::DeleteSection:
                ApplyDeleteSection(&doc, op.section);
                break;
            case Changes::Op::AddSection:
                ApplyAddSection(&doc, op.section, op.keys);
                break;
        }
    }
    if (!Encode(doc, out))
        return Fail(
            QStringLiteral("设置文本无法写入设置文件%1，设置未保存。").arg(QDir::toNativeSeparators(target)));
    return true;
}

}  // namespace

namespace {

// The new file replaces the old one through the folder, which would undo a file made read-only: it is
// refused as a write into it would be. A file nobody may write is read-only for the superuser too.
bool MayReplace(const QString& target, const struct stat& st) {
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0) return FailWrite(errno, target);
    if ((st.st_mode & 0222) == 0) return FailWrite(EACCES, target);
    return true;
}

}  // namespace

bool Save(const QString& file, const Changes& changes) {
    tLastError.clear();
    const QString target = Resolved(file);
    QByteArray data, out;
    bool exists = false;
    // Changes that change nothing (a value as it is, a key that is not there) need neither lock nor write,
    // so they succeed in a folder the user may not write in.
    if (!Changed(target, changes, &data, &exists, &out)) return false;
    if (out == data) return true;

    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &before) == 0;
    // Before the lock too: a lock file made for a read-only file would take its rights and stay read-only.
    if (existed && !MayReplace(target, before)) return false;
    WriteLock lock;
    if (!lock.Take(target, existed ? &before : nullptr)) return false;
    // Again under the lock: what another workstation saved a moment ago is kept.
    if (!Changed(target, changes, &data, &exists, &out)) return false;
    if (out == data) return true;
    struct stat now {};
    const bool hasFile = exists && ::stat(QFile::encodeName(target).constData(), &now) == 0;
    if (hasFile && !MayReplace(target, now)) return false;
    return Replace(target, out, hasFile ? &now : nullptr);
}

QString LastError() {
    return tLastError;
}

void RemoveKilledSaves(const QString& file) {
    RemoveDeadCopies(Resolved(file));
}

std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait) {
    return std::chrono::milliseconds(gLockWaitMs.exchange(wait.count()));
}

QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def) {
    Document doc;
    if (!Load(file, &doc)) return def;
    const int h = FindSection(doc.lines, section);
    if (h < 0) return def;
    const int k = FindKey(doc.lines, h, key);
    if (k < 0) return def;
    QString name, value;
    SplitKey(doc.lines[k].text, &name, &value);
    return Unquoted(value);
}

int ReadInt(const QString& file, const QString& section, const QString& key, int def) {
    const QString missing = QStringLiteral("\x01missing");
    const QString v = ReadString(file, section, key, missing);
    if (v == missing) return def;
    int i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) {
        neg = v[i] == QLatin1Char('-');
        ++i;
    }
    long long n = 0;
    bool any = false;
    for (; i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9'); ++i) {
        any = true;
        n = n * 10 + (v[i].unicode() - '0');
        if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;
    }
    if (!any) return 0;
    return static_cast<int>(neg ? -n : n);
}

bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value) {
    Changes c;
    c.Write(section, key, value);
    return Save(file, c);
}

bool DeleteKey(const QString& file, const QString& section, const QString& key) {
    Changes c;
    c.DeleteKey(section, key);
    return Save(file, c);
}

bool DeleteSection(const QString& file, const QString& section) {
    Changes c;
    c.DeleteSection(section);
    return Save(file, c);
}

bool AddSection(const QString& file, const QString& section, const QList<QPair<QString, QString>>& keys) {
    Changes c;
    c.AddSection(section, keys);
    return Save(file, c);
}

QStringList Sections(const QString& file) {
    QStringList out;
    Document doc;
    if (!Load(file, &doc)) return out;
    for (const Line& l : doc.lines) {
        const QString s = SectionName(l.text);
        if (!s.isNull()) out << s;
    }
    return out;
}

QStringList Keys(const QString& file, const QString& section) {
    QStringList out;
    Document doc;
    if (!Load(file, &doc)) return out;
    const int h = FindSection(doc.lines, section);
    if (h < 0) return out;
    const int end = SectionEnd(doc.lines, h);
    for (int i = h + 1; i < end; ++i) {
        QString k;
        if (SplitKey(doc.lines[i].text, &k, nullptr)) out << k;
    }
    return out;
}

bool HasSection(const QString& file, const QString& section) {
    Document doc;
    if (!Load(file, &doc)) return false;
    return FindSection(doc.lines, section) >= 0;
}

Snapshot::Snapshot(const QString& file) {
    Document doc;
    if (!Load(file, &doc)) return;
    Part* current = nullptr;
    for (const Line& l : doc.lines) {
        const QString s = SectionName(l.text);
        if (!s.isNull()) {
            parts_.push_back(Part{s, {}});
            current = &parts_.back();
            continue;
        }
        QString k, v;
        if (current && SplitKey(l.text, &k, &v)) current->keys.append({k, v});
    }
}

const Snapshot::Part* Snapshot::Find(const QString& section) const {
    const QString name = section.trimmed();
    for (const Part& p : parts_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QString Snapshot::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Part* p = Find(section);
    if (!p) return def;
    const QString name = key.trimmed();
    for (const auto& [k, v] : p->keys) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) return Unquoted(v);
    }
    return def;
}

QStringList Snapshot::Keys(const QString& section) const {
    QStringList out;
    if (const Part* p = Find(section))
        for (const auto& kv : p->keys) out << kv.first;
    return out;
}

bool Snapshot::HasSection(const QString& section) const {
    return Find(section) != nullptr;
}

void Snapshot::AddSection(const QString& section, const QList<QPair<QString, QString>>& keys) {
    if (HasSection(section)) return;
    Part p{section.trimmed(), {}};
    for (const auto& [k, v] : keys) p.keys.append({k.trimmed(), OneLine(v).trimmed()});
    parts_.push_back(std::move(p));
}

}  // namespace ini
