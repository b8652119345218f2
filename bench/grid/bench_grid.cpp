// Loads a 100,000-row text block into the grid the way FillGridFromClip does and prints how long it takes,
// with and without a first paint of the shown grid. Target: under 0.3 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <cstdio>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "grid/FlexGrid.h"

namespace {

// Tab-separated rows, each ended by '\r'. Every field, the last included, is followed by a tab.
// Columns cycle by c % 4 through number, name, date and time; for example row 29, column 2 gives
// "2024-03-02". The reserve guesses 12 characters a cell.
QString MakeBlock(int rows, int cols) {
    QString s;
    s.reserve(rows * cols * 12);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            switch (c % 4) {
                case 0:
                    s += QString::number(1000 + r % 5000);
                    break;
                case 1:
                    s += QStringLiteral("张三丰");
                    break;
                case 2:
                    s += QStringLiteral("2024-03-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0'));
                    break;
                default:
                    s += QStringLiteral("08:%1").arg(r % 60, 2, 10, QLatin1Char('0'));
                    break;
            }
            s += QLatin1Char('\t');
        }
        s += QLatin1Char('\r');
    }
    return s;
}

// Drops the data rows of any earlier load first, then sizes the grid with redraw off. It selects
// from the first data row and column 0 to the last cell so SetClip fills the whole block. The
// processEvents call counts the paint that turning redraw on leaves queued.
double Load(grid::FlexGrid& g, const QString& block, int rows, int cols) {
    QElapsedTimer t;
    t.start();
    g.SetRows(g.FixedRows());
    g.SetRedraw(false);
    g.SetRows(rows + g.FixedRows());
    g.SetCols(cols);
    g.SetRow(g.FixedRows());
    g.SetCol(0);
    g.SetRowSel(g.Rows() - 1);
    g.SetColSel(g.Cols() - 1);
    g.SetClip(block);
    g.SetRow(g.FixedRows());
    g.SetCol(0);
    g.SetRedraw(true);
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already chosen, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = 100000;
    const int cols = 12;
    const QString block = MakeBlock(rows, cols);

    grid::FlexGrid hidden;
    // The first load starts from an empty grid; the second reloads one already filled.
    const double cold = Load(hidden, block, rows, cols);
    const double again = Load(hidden, block, rows, cols);

    grid::FlexGrid shown;
    shown.resize(1000, 700);
    shown.show();
    // Lets the first show's paint finish, so it is not counted in the timed load.
    QCoreApplication::processEvents();
    const double painted = Load(shown, block, rows, cols);
    shown.repaint();

    // Bound mode: a 100,000-row recordset of 24 columns, as the daily-record list shows one.
    QTemporaryDir dir;
    ado::Connection conn;
    conn.Create(dir.filePath("bench.db"), QString());
    // The id plus 23 text columns. The recursive select below fills ids 1 to rows with 4 × 5 + 3 =
    // 23 values each.
    QString create = QStringLiteral("create table T (id integer");
    for (int c = 1; c < 24; ++c) create += QStringLiteral(", c%1 text").arg(c);
    conn.ExecuteNative(create + QStringLiteral(")"));
    conn.ExecuteNative(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                       "insert into T select i%2 from n")
            .arg(rows)
            .arg(QStringLiteral(", '生产部', printf('%04d', i % 5000), '张三丰', '2024-03-01', '08:01'")
                     .repeated(4) +
                 QStringLiteral(", '上班', '08:00', '17:00'")));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("select * from T"), conn);
    QElapsedTimer bt;
    bt.start();
    // Times binding the recordset together with the events it leaves queued.
    shown.SetRecordset(rs);
    QCoreApplication::processEvents();
    const double bound = bt.nsecsElapsed() / 1e9;

    // QString holds UTF-16, so two bytes a character.
    std::printf("grid load of %d rows x %d columns (%.1f MB of text)\n", rows, cols,
                block.size() * 2 / 1048576.0);
    std::printf("  first load, hidden grid:   %.3f s\n", cold);
    std::printf("  reload, hidden grid:       %.3f s\n", again);
    std::printf("  load into a shown grid:    %.3f s\n", painted);
    // Met only when the slowest of the three text loads is under 0.3 s. The bound time is not
    // judged.
    std::printf("  target: < 0.300 s -> %s\n", std::max({cold, again, painted}) < 0.3 ? "met" : "NOT met");
    std::printf("bound recordset of %ld rows x %d columns shown: %.3f s\n", rs->RecordCount(),
                rs->FieldCount(), bound);
    return 0;
}
