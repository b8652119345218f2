#include "ui/ResString.h"

#include <QFile>
#include <QHash>
#include <QtDebug>

namespace ui {

namespace {

// The table is UTF-8, one "id<TAB>text" per line; '#' starts a comment line. Inside a text "\n", "\r", "\t"
// and "\\" stand for line feed, carriage return, tab and backslash; any other backslash is kept as it is
// (paths such as "\Data\" appear in texts).
QString Unescape(const QString& raw) {
    if (!raw.contains(QLatin1Char('\\'))) return raw;
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar n = raw[i + 1];
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                out += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

const QHash<int, QString>& Table() {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/vorenta/strings.tsv"));
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning("string table resource missing");
            return t;
        }
        const QString all = QString::fromUtf8(f.readAll());
        for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab <= 0) continue;
            bool ok = false;
            const int id = line.left(tab).trimmed().toInt(&ok);
            if (!ok) continue;
            t.insert(id, Unescape(line.mid(tab + 1).toString()));
        }
        return t;
    }();
    return table;
}

}  // namespace

QString LoadResString(int id) {
    const auto& t = Table();
    const auto it = t.constFind(id);
    if (it == t.constEnd()) {
        qWarning("string table has no text %d", id);
        return QString();
    }
    return *it;
}

bool HasResString(int id) {
    return Table().contains(id);
}

}  // namespace ui
