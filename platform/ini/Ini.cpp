#include "ini/Ini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ini {

namespace {

struct Line {
    QString text;
};

// One line's bytes as text: UTF-8 when they are valid UTF-8, else GB18030 (a value typed in an editor that
// saves GBK); *readAsGbk is set when the line was read so.
QString DecodeLine(const QByteArray& bytes, bool* readAsGbk) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    *readAsGbk = true;
    QStringDecoder gbk("GB18030");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : QString::fromLatin1(bytes);
}

// Reads the file as lines, each decoded on its own: a file edited by hand may mix UTF-8 lines with GBK
// ones, and reading it whole in one encoding would garble the others (and the next write would keep them
// garbled). Missing file → no lines. The file's bytes go to *raw and whether any line was read as GBK to
// *gbk, when asked.
bool ReadLines(const QString& file, QStringList* lines, QByteArray* raw = nullptr, bool* gbk = nullptr) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray data = f.readAll();
    if (raw) *raw = data;
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    // CR and LF never occur inside a GBK character, so the bytes split into lines before decoding.
    data.replace("\r\n", "\n");
    data.replace('\r', '\n');
    lines->clear();
    bool anyGbk = false;
    for (const QByteArray& line : data.split('\n')) *lines << DecodeLine(line, &anyGbk);
    if (gbk) *gbk = anyGbk;
    if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
    return true;
}

bool WriteLines(const QString& file, const QStringList& lines) {
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// "[name]" → name, else a null string.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) ) {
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

// Index of the section header line, or -1.
int FindSection(const QStringList& lines, const QString& section) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = SectionName(lines[i]);
        if (!s.isNull() && s.compare(section.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// One past the last line of the section starting at header index h.
int SectionEnd(const QStringList& lines, int h) {
    int i = h + 1;
    while (i < lines.size() && SectionName(lines[i]).isNull()) ++i;
    return i;
}

int FindKey(const QStringList& lines, int h, const QString& key) {
    const int end = SectionEnd(lines, h);
    for (int i = h + 1; i < end; ++i) {
        QString k;
        if (SplitKey(lines[i], &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

}  // namespace

QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def) {
    QStringList lines;
    if (!ReadLines(file, &lines)) return def;
    const int h = FindSection(lines, section);
    if (h < 0) return def;
    const int k = FindKey(lines, h, key);
    if (k < 0) return def;
    QString name, value;
    SplitKey(lines[k], &name, &value);
    // A value in matching quotes is given without them, as the Windows functions do.
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value;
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
    QStringList lines;
    // A file that exists but cannot be read is never replaced by the one new key.
    if (!ReadLines(file, &lines) && QFile::exists(file)) return false;
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int h = FindSection(lines, section);
    if (h < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']');
        lines << key + QLatin1Char('=') + v;
        return WriteLines(file, lines);
    }
    const int k = FindKey(lines, h, key);
    if (k >= 0) {
        QString name;
        SplitKey(lines[k], &name, nullptr);
        lines[k] = name + QLatin1Char('=') + v;
    } else {
        // After the section's last non-blank line.
        int end = SectionEnd(lines, h);
        while (end > h + 1 && lines[end - 1].trimmed().isEmpty()) --end;
        lines.insert(end, key + QLatin1Char('=') + v);
    }
    return WriteLines(file, lines);
}

bool DeleteKey(const QString& file, const QString& section, const QString& key) {
    QStringList lines;
    if (!ReadLines(file, &lines)) return true;
    const int h = FindSection(lines, section);
    if (h < 0) return true;
    const int k = FindKey(lines, h, key);
    if (k < 0) return true;
    lines.removeAt(k);
    return WriteLines(file, lines);
}

bool DeleteSection(const QString& file, const QString& section) {
    QStringList lines;
    if (!ReadLines(file, &lines)) return true;
    const int h = FindSection(lines, section);
    if (h < 0) return true;
    const int end = SectionEnd(lines, h);
    for (int i = end - 1; i >= h; --i) lines.removeAt(i);
    return WriteLines(file, lines);
}

QStringList Sections(const QString& file) {
    QStringList lines, out;
    if (!ReadLines(file, &lines)) return out;
    for (const QString& l : lines) {
        const QString s = SectionName(l);
        if (!s.isNull()) out << s;
    }
    return out;
}

QStringList Keys(const QString& file, const QString& section) {
    QStringList lines, out;
    if (!ReadLines(file, &lines)) return out;
    const int h = FindSection(lines, section);
    if (h < 0) return out;
    const int end = SectionEnd(lines, h);
    for (int i = h + 1; i < end; ++i) {
        QString k;
        if (SplitKey(lines[i], &k, nullptr)) out << k;
    }
    return out;
}

bool HasSection(const QString& file, const QString& section) {
    QStringList lines;
    if (!ReadLines(file, &lines)) return false;
    return FindSection(lines, section) >= 0;
}

bool AddSection(const QString& file, const QString& section, const QList<QPair<QString, QString>>& keys) {
    QStringList lines;
    QByteArray data;
    bool gbk = false;
    if (!ReadLines(file, &lines, &data, &gbk) && QFile::exists(file)) return false;
    if (FindSection(lines, section) >= 0) return true;
    const QByteArray newline = data.contains("\r\n") || !data.contains('\n') ? "\r\n" : "\n";
    QString text = QLatin1Char('[') + section + QLatin1Char(']') + QString::fromLatin1(newline);
    for (const auto& [key, value] : keys) {
        QString v = value;
        v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += key + QLatin1Char('=') + v + QString::fromLatin1(newline);
    }
    // A file read as GBK gets its new lines in GBK too, so it stays one encoding.
    QByteArray added;
    if (gbk) {
        QStringEncoder encoder("GB18030");
        added = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    } else {
        added = text.toUtf8();
    }
    if (!data.isEmpty() && !data.endsWith('\n')) data += newline;
    data += added;
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace ini
