#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace xlsxtest {

// One sheet cell as openpyxl reads it back: its value as text and its type ('s' text, 'n' number).
struct Cell {
    QString value;
    QString type;
    bool empty = true;
};
using Sheet = std::vector<std::vector<Cell>>;

// The active sheet of an .xlsx file, row by row up to the sheet's last used row and column. Empty (and
// `error` set) when the file cannot be read. Texts are read as spreadsheet programs read them: the format's
// escape "_xHHHH_" is the UTF-16 unit it names, and "_x005F_" the underscore of a text that looks like an
// escape (openpyxl 3.0 keeps the escapes and drops every "x005F_"; its shared strings are read here with its
// own unescape instead). Each value crosses as the hex of its UTF-16 units, so a NUL or half a surrogate pair
// comes back as it was.
inline Sheet ReadXlsx(const QString& path, QString* error = nullptr) {
    static const char* script =
        "import json,sys,openpyxl\n"
        "import openpyxl.reader.excel as rx\n"
        "from openpyxl.cell.text import Text\n"
        "from openpyxl.utils.escape import unescape\n"
        "from openpyxl.xml.constants import SHEET_MAIN_NS\n"
        "from openpyxl.xml.functions import iterparse\n"
        "def strings(src):\n"
        "  out=[]\n"
        "  for _,node in iterparse(src):\n"
        "    if node.tag=='{%s}si'%SHEET_MAIN_NS:\n"
        "      out.append(unescape(Text.from_tree(node).content))\n"
        "      node.clear()\n"
        "  return out\n"
        "rx.read_string_table=strings\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "units=lambda v:str(v).encode('utf-16-le','surrogatepass').hex()\n"
        "rows=[[None if c.value is None else [units(c.value),c.data_type] for c in r] for r in "
        "ws.iter_rows()]\n"
        "sys.stdout.write(json.dumps(rows))\n";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    Sheet sheet;
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(py.readAllStandardError());
        return sheet;
    }
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    for (const auto& r : rows) {
        std::vector<Cell> cells;
        for (const auto& c : r.toArray()) {
            Cell cell;
            if (c.isArray()) {
                const QByteArray units = QByteArray::fromHex(c.toArray().at(0).toString().toLatin1());
                QString value(units.size() / 2, Qt::Uninitialized);
                for (qsizetype i = 0; i < value.size(); ++i)
                    value[i] = QChar(char16_t(quint8(units[2 * i]) | quint8(units[2 * i + 1]) << 8));
                cell = {value, c.toArray().at(1).toString(), false};
            }
            cells.push_back(cell);
        }
        sheet.push_back(cells);
    }
    return sheet;
}

// The texts of a sheet, an empty cell as "".
inline std::vector<QStringList> Texts(const Sheet& sheet) {
    std::vector<QStringList> out;
    for (const auto& r : sheet) {
        QStringList row;
        for (const auto& c : r) row << c.value;
        out.push_back(row);
    }
    return out;
}

}  // namespace xlsxtest
