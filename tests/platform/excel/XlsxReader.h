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
// `error` set) when the file cannot be read.
inline Sheet ReadXlsx(const QString& path, QString* error = nullptr) {
    static const char* script =
        "import json,sys,openpyxl\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "rows=[[None if c.value is None else [str(c.value),c.data_type] for c in r] for r in "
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
            if (c.isArray()) cell = {c.toArray().at(0).toString(), c.toArray().at(1).toString(), false};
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
