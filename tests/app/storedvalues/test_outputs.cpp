// What the program hands out of the database, with one value of a row it reads stored as another program
// would: the card a user builds for an employee and month, a list printed to paper (a PDF here) and exported
// to a workbook, and the number of the printout's layout. Each odd value is on the card, the paper or the
// sheet as stored, or named in a message; it never changes another figure without a word, and a layout
// number that cannot be read is told, never replaced by another layout.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "OddValues.h"
#include "SettledTest.h"
#include "XlsxReader.h"
#include "calc/frmKQ.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJ.h"
#include "grid/FlexGrid.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmEmp.h"
#include "support/ModalDriver.h"
#include "ui/Application.h"

using oddvalues::Odd;

namespace {

// What a window put out: its grid's rows (cells), its other places by name ("lblWorks"), what it told.
struct Output {
    std::vector<QStringList> rows;
    std::map<QString, QString> at;
    QString told;
};

// Whether `shown` is the odd value as stored: the same text (blanks at the ends cannot be seen on a card or
// on paper), the same number as the window writes numbers (hours to two decimals), or nothing for NULL.
bool AsStored(const QString& shown, const QVariant& value) {
    if (value.isNull()) return shown.trimmed().isEmpty();
    if (shown.trimmed() == value.toString().trimmed()) return true;
    bool ok = false, okShown = false;
    const double d = value.toString().trimmed().toDouble(&ok), s = shown.trimmed().toDouble(&okShown);
    return ok && okShown && std::abs(d - s) < 0.005 + 1e-9 * std::abs(d);
}

// A plain value no other place of the fixture shows: a window that shows the column shows it.
QVariant Marker(const oddvalues::Column& c) {
    if (c.type == "TINYINT") return QVariant(qlonglong(123));
    if (c.IsNumber()) return QVariant(qlonglong(4321));
    if (c.IsDate()) return QVariant(QStringLiteral("2004-03-29"));  // a day no run filled
    if (c.IsTime()) return QVariant(QStringLiteral("07:09"));
    if (c.IsMonth()) return QVariant(QStringLiteral("200407"));
    return QVariant(QStringLiteral("Qz7").left(c.width > 0 ? c.width : 3));
}

bool Shows(const Output& o, const QVariant& value) {
    const auto in = [&](const QString& t) { return AsStored(t, value); };
    return std::any_of(o.at.begin(), o.at.end(), [&](const auto& p) { return in(p.second); }) ||
           std::any_of(o.rows.begin(), o.rows.end(),
                       [&](const QStringList& r) { return std::any_of(r.begin(), r.end(), in); });
}

// The faults of one odd value: an exception; a row gone or added, a cell or place that changed to something
// other than the odd value as stored, without the column being named; a shown column whose odd value is
// nowhere and not named. Rows are matched whole first (a list may sort the changed row elsewhere).
QStringList Judge(const Odd& odd, const Output& before, const Output& after, bool columnShown) {
    QStringList faults;
    if (after.told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
        faults << odd.Name() + ": an exception escaped: " + after.told;
    if (after.told.contains(odd.column.name)) return faults;
    const auto differ = [&](const QString& place, const QString& was, const QString& text) {
        if (text != was && !AsStored(text, odd.value))
            faults << odd.Name() +
                          QStringLiteral(": %1 shows “%2” instead of “%3”, not named").arg(place, text, was);
    };
    for (const auto& [place, text] : after.at) {
        const auto b = before.at.find(place);
        differ(place, b == before.at.end() ? QString() : b->second, text);
    }
    std::vector<QStringList> gone = before.rows, added;
    for (const QStringList& r : after.rows) {
        const auto same = std::find(gone.begin(), gone.end(), r);
        if (same != gone.end())
            gone.erase(same);
        else
            added.push_back(r);
    }
    if (gone.size() != added.size())
        faults << odd.Name() + QStringLiteral(": %1 rows shown instead of %2, not named")
                                   .arg(after.rows.size())
                                   .arg(before.rows.size());
    else
        for (std::size_t i = 0; i < gone.size(); ++i)
            for (int c = 0; c < std::max(gone[i].size(), added[i].size()); ++c)
                differ(QStringLiteral("row “%1” cell %2").arg(gone[i].value(0)).arg(c), gone[i].value(c),
                       added[i].value(c));
    if (columnShown && !odd.value.isNull() && !Shows(after, odd.value))
        faults << odd.Name() + ": neither shown as stored nor named" +
                      (after.told.isEmpty() ? QString() : "; told: " + after.told);
    return faults;
}

class OutputTest : public SettledTest {
protected:
    void SetUp() override {
        SettledTest::SetUp();
        // Two layouts the printouts have used: the daily list's, with a title of its own that shows which
        // layout a printout took, and the employee list's.
        Exec("INSERT INTO T_Prn (F_Key, F_ModeID) VALUES ('G_EMP', 1), ('G_KAOQIN', 2)");
        ini::WriteString(folder->IniPath(), "Common2", "Title", "0,0,本厂考勤明细");
        Settle();
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
    }
    void TearDown() override {
        olvaster::SetPrinterOpener({});
        SettledTest::TearDown();
    }

    static void ClickTool(QWidget* w, const char* name) {
        auto* action = w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        QToolButton* button = nullptr;
        for (QObject* o : action->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o)) button = b;
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types into a box as the user does: the box focused, its text selected, the new one typed.
    static void Type(QWidget* w, const char* box, const QString& text) {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // Prints the window through its print button into a new PDF; the paper's text, or nothing when no
    // printout was made.
    QString Print(QWidget* w) {
        pdf = folder->Path(QStringLiteral("out%1.pdf").arg(++printed));
        const int jobs = printJobs;
        ClickTool(w, "BTN_PRINT");
        if (printJobs == jobs) return QString();
        QProcess text;
        text.start(QStringLiteral("/usr/bin/pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!text.waitForFinished(30000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // Exports the window's list through its Excel button; the sheet's cells as texts.
    std::vector<QStringList> Export(QWidget* w) {
        const QString path = folder->Path(QStringLiteral("out%1.xlsx").arg(++printed));
        testsupport::ModalDriver user([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog) {
                d->close();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        ClickTool(w, "BTN_EXCEL");
        EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
        return xlsxtest::Texts(xlsxtest::ReadXlsx(path));
    }
    // What the window told, leaving out its question whether to list every record and the notice of
    // columns the paper cannot hold (answered with its default: printed).
    static QString Told(const testsupport::MsgBoxRecorder& rec) {
        QStringList out;
        for (const ui::MsgBoxCall& c : rec.Calls())
            if (!c.prompt.startsWith(QStringLiteral("您真的想显示所有记录吗")) &&
                !c.prompt.startsWith(QStringLiteral("表格比纸宽")))
                out << c.prompt;
        return out.join('\n');
    }

    QString pdf;
    int printJobs = 0, printed = 0;
};

// ---- The card ----

// The rows the card of E01 for March 2004 reads: his employee row (number, name, department), a daily row
// of the month (its times are the card's days) and the month's totals.
struct CardRow {
    const char* table;
    const char* row;
};
const CardRow kCardRows[] = {
    {"T_Emp", "F_EmpID='E01'"},
    {"T_KQ", "F_EmpID='E01' and F_Date='2004-03-02'"},
    {"T_MTJ", "F_EmpID='E01' and F_Year=2004 and F_Month=3"},
};

// An employee number stored another way is another employee's number, as a renumbering makes it (the
// renumbering tests cover it): the card of E01 does not show that row.
bool IsAnotherEmployee(const Odd& odd) {
    return odd.column.name == QLatin1String("F_EmpID");
}

struct CardCase {
    CardRow at;
    oddvalues::Kind kind;
};

class CardReaders : public OutputTest, public ::testing::WithParamInterface<CardCase> {
protected:
    // The card of E01 for March 2004, built as a user builds it: the number, year and month typed, 统计
    // clicked; every day's cells, the totals, the name and department it shows.
    Output Card() {
        testsupport::MsgBoxRecorder rec;
        frmMCard card;
        card.resize(900, 560);
        card.show();
        QApplication::setActiveWindow(&card);
        Type(&card, "txtEmpID", QStringLiteral("E01"));
        QTest::keyClick(card.findChild<QLineEdit*>(QStringLiteral("txtEmpID")), Qt::Key_Tab);
        Type(&card, "txtYear", QStringLiteral("2004"));
        Type(&card, "txtMonth", QStringLiteral("3"));
        QTest::mouseClick(card.findChild<QPushButton*>(QStringLiteral("cmdGetReport")), Qt::LeftButton);
        Output out;
        const grid::FlexGrid* g = card.Grid();
        for (int r = g->FixedRows(); r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->Cols(); ++c) cells << g->TextMatrix(r, c);
            out.rows.push_back(cells);
        }
        for (const QLabel* l : card.findChildren<QLabel*>())
            if (l->objectName().startsWith(QLatin1String("lbl")) &&
                !l->objectName().startsWith(QLatin1String("lblCap")))
                out.at[l->objectName()] = l->text();
        for (const char* box : {"txtEmpName", "txtDept"})
            out.at[QString::fromLatin1(box)] = card.findChild<QLineEdit*>(QString::fromLatin1(box))->text();
        out.told = Told(rec);
        return out;
    }
};

TEST_P(CardReaders, AnOddValueIsOnTheCardAsStoredOrNamedAndCountsNothingElse) {
    const CardRow& at = GetParam().at;
    const QString table = QString::fromLatin1(at.table), row = QString::fromUtf8(at.row);
    const Output before = Card();
    ASSERT_EQ(before.told, QString());
    ASSERT_EQ(before.at.at("txtEmpName"), QStringLiteral("张三"));
    ASSERT_EQ(before.rows.at(1).value(1), QStringLiteral("08:07")) << "E01's swipe of 2 March";
    QStringList faults;
    int shownColumns = 0;
    const std::vector<Odd> odds = oddvalues::OddsOfRow(conn, table, row, {}, {GetParam().kind});
    for (const Odd& odd : odds) {
        if (IsAnotherEmployee(odd)) continue;
        Restore();
        oddvalues::Store(folder->DbPath(), Odd{odd.column, odd.kind, Marker(odd.column)}, row);
        const bool shownColumn = Shows(Card(), Marker(odd.column));
        shownColumns += shownColumn;
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        faults << Judge(odd, before, Card(), shownColumn);
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << shownColumns << " in shown columns, "
                                  << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::vector<CardCase> CardCases() {
    std::vector<CardCase> out;
    for (const CardRow& at : kCardRows)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(at.table)))
            out.push_back(CardCase{at, k});
    return out;
}

INSTANTIATE_TEST_SUITE_P(TheCard, CardReaders, ::testing::ValuesIn(CardCases()),
                         [](const ::testing::TestParamInfo<CardCase>& i) {
                             return QStringLiteral("%1_%2")
                                 .arg(QString::fromLatin1(i.param.at.table), oddvalues::KindTag(i.param.kind))
                                 .toStdString();
                         });

// ---- A list printed and exported ----

// A list window and a row of its table: printed on paper and exported, the odd value is there as the list
// shows it (as stored, or named when the list opened).
struct PrintedRow {
    const char* table;
    const char* row;
    const char* list;
    std::function<QWidget*()> open;
    bool exported;
};
const std::vector<PrintedRow>& PrintedRows() {
    static const std::vector<PrintedRow> rows = {
        {"T_KQ", "F_EmpID='E01' and F_Date='2004-03-02'", "考勤明细", [] { return new frmKQ; }, true},
        {"T_MTJ", "F_EmpID='E01'", "月统计", [] { return new frmMTJ; }, true},
        {"T_Emp", "F_EmpID='E01'", "员工资料", [] { return new frmEmp; }, true},
    };
    return rows;
}

struct PrintedCase {
    int row;
    oddvalues::Kind kind;
};

class PrintedLists : public OutputTest, public ::testing::WithParamInterface<PrintedCase> {
protected:
    const PrintedRow& At() const { return PrintedRows()[GetParam().row]; }

    // The list as the user fills it, then printed and exported: the grid's cells ("grid r,c"), the sheet's
    // ("sheet r,c"), the paper's text ("paper"), and whether sheet and grid agree cell for cell.
    struct Out {
        Output list;
        QStringList captions;  // of the shown columns
        QString paper;
        QStringList sheetFaults;
    };
    Out Outputs() {
        testsupport::MsgBoxRecorder rec;
        grid::FlexGrid* grid = nullptr;
        const std::unique_ptr<QWidget> list = FilledList(At().open, rec, grid);
        if (!grid) return {};
        Out out;
        std::vector<int> shown;
        for (int c = 0; c < grid->Cols(); ++c)
            if (grid->ColWidth(c) > 0 && !grid->TextMatrix(0, c).trimmed().isEmpty()) {
                shown.push_back(c);
                out.captions << grid->TextMatrix(0, c).trimmed();
            }
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            QStringList cells;
            for (const int c : shown) cells << grid->TextMatrix(r, c);
            out.list.rows.push_back(cells);
        }
        const std::vector<QStringList> sheet =
            At().exported ? Export(list.get()) : std::vector<QStringList>{};
        if (At().exported && int(sheet.size()) != grid->Rows())
            out.sheetFaults
                << QStringLiteral("the sheet has %1 rows, the list %2").arg(sheet.size()).arg(grid->Rows());
        for (int r = 1; r < std::min<int>(sheet.size(), grid->Rows()); ++r)
            for (int i = 0; i < int(shown.size()); ++i)
                if (sheet[r].value(i) != grid->TextMatrix(r, shown[i]))
                    out.sheetFaults << QStringLiteral("sheet %1,%2 holds “%3” where the list shows “%4”")
                                           .arg(r)
                                           .arg(i)
                                           .arg(sheet[r].value(i), grid->TextMatrix(r, shown[i]));
        out.paper = Print(list.get());
        out.list.told = Told(rec);
        list->close();
        return out;
    }
};

TEST_P(PrintedLists, AnOddValueIsPrintedAndExportedAsTheListShowsIt) {
    const PrintedRow& at = At();
    const QString table = QString::fromLatin1(at.table), row = QString::fromUtf8(at.row);
    SCOPED_TRACE(at.list);
    const Out before = Outputs();
    ASSERT_GT(before.list.rows.size(), 1u) << "the list shows too little: " << before.list.told.toStdString();
    ASSERT_FALSE(before.paper.isEmpty()) << "nothing printed: " << before.list.told.toStdString();
    ASSERT_EQ(before.sheetFaults, QStringList{});
    QStringList faults;
    int changed = 0;
    const std::vector<Odd> odds = oddvalues::OddsOfRow(conn, table, row, {}, {GetParam().kind});
    for (const Odd& odd : odds) {
        if (IsAnotherEmployee(odd)) continue;
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        const Out after = Outputs();
        if (after.list.told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
            faults << odd.Name() + ": an exception escaped: " + after.list.told;
        for (const QString& f : after.sheetFaults) faults << odd.Name() + ": " + f;
        if (after.paper.isEmpty()) {
            if (!after.list.told.contains(odd.column.name))
                faults << odd.Name() + ": nothing printed, not named; told: " + after.list.told;
            continue;
        }
        // The cells the odd value changed (rows matched whole first: a list may sort the row elsewhere) are
        // on paper as the list shows them, under a caption the paper holds.
        std::vector<QStringList> gone = before.list.rows;
        for (const QStringList& r : after.list.rows) {
            const auto same = std::find(gone.begin(), gone.end(), r);
            if (same != gone.end()) {
                gone.erase(same);
                continue;
            }
            for (int c = 0; c < r.size(); ++c) {
                const QString text = r[c].trimmed();
                if (std::any_of(gone.begin(), gone.end(), [&](const QStringList& g) { return g.value(c) == r[c]; }))
                    continue;
                ++changed;
                if (text.isEmpty() || !after.paper.contains(before.captions.value(c))) continue;
                // Cut at the column's room, the paper says so with "…".
                bool cut = false;
                for (int k = int(text.size()) - 1; k > 0 && !cut; --k)
                    cut = after.paper.contains(text.left(k) + QStringLiteral("…"));
                if (!after.paper.contains(text) && !cut)
                    faults << odd.Name() + QStringLiteral(": “%1” (%2) is not on the paper")
                                               .arg(text, before.captions.value(c));
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << changed << " cells changed, "
                                  << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::vector<PrintedCase> PrintedCases() {
    std::vector<PrintedCase> out;
    for (int i = 0; i < int(PrintedRows().size()); ++i)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(PrintedRows()[i].table)))
            out.push_back(PrintedCase{i, k});
    return out;
}

INSTANTIATE_TEST_SUITE_P(PrintedAndExported, PrintedLists, ::testing::ValuesIn(PrintedCases()),
                         [](const ::testing::TestParamInfo<PrintedCase>& i) {
                             return QStringLiteral("%1_%2")
                                 .arg(QString::fromLatin1(PrintedRows()[i.param.row].table),
                                      oddvalues::KindTag(i.param.kind))
                                 .toStdString();
                         });

// ---- The layout number of a printout ----

// The stored layouts: the daily list's own row (its printout looks it up), and another report's (a report
// printed for the first time numbers its layout after the largest stored).
struct PrnRow {
    const char* row;
    const char* what;
    std::function<QWidget*()> open;  // the list printed
    const char* key;                 // its report key
};
const std::vector<PrnRow>& PrnRows() {
    static const std::vector<PrnRow> rows = {
        {"F_Key='G_KAOQIN'", "own", [] { return new frmKQ; }, "G_KAOQIN"},
        {"F_Key='G_EMP'", "other", [] { return new frmMTJ; }, "G_MTJ"},
    };
    return rows;
}

struct PrnCase {
    int row;
    oddvalues::Kind kind;
};

class PrintLayouts : public OutputTest, public ::testing::WithParamInterface<PrnCase> {
protected:
    const PrnRow& At() const { return PrnRows()[GetParam().row]; }
    QStringList Layouts() {
        return Stored(QStringLiteral("select F_Key, F_ModeID from T_Prn order by rowid"));
    }
};

TEST_P(PrintLayouts, ALayoutNumberThatCannotBeReadIsToldNeverReplaced) {
    const PrnRow& at = At();
    const QString row = QString::fromUtf8(at.row), key = QString::fromLatin1(at.key);
    QStringList faults;
    const std::vector<Odd> odds =
        oddvalues::OddsOfRow(conn, QStringLiteral("T_Prn"), row, {}, {GetParam().kind});
    for (const Odd& odd : odds) {
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        const QStringList stored = Layouts();
        testsupport::MsgBoxRecorder rec;
        grid::FlexGrid* grid = nullptr;
        const std::unique_ptr<QWidget> list = FilledList(at.open, rec, grid);
        const QString paper = Print(list.get());
        const QString told = Told(rec);
        list->close();
        const QStringList now = Layouts();
        if (told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
            faults << odd.Name() + ": an exception escaped: " + told;
        // The key's rows as the print looks them up (Latin case aside, blanks at the ends aside).
        const auto rowsOf = [&](const QStringList& rows) {
            return rows.filter(QRegularExpression(QStringLiteral("^\\s*%1\\s*\\|").arg(key),
                                                  QRegularExpression::CaseInsensitiveOption));
        };
        if (paper.isEmpty()) {
            // Not printed: told, naming the stored layout it could not read; nothing stored meanwhile.
            if (!told.contains(QLatin1String("T_Prn")) || !told.contains(odd.column.name))
                faults << odd.Name() + ": nothing printed, and the layout not named; told: " + told;
            if (now != stored) faults << odd.Name() + ": layouts changed to " + now.join(',');
            continue;
        }
        if (!told.isEmpty() && !told.contains(odd.column.name)) faults << odd.Name() + ": told " + told;
        // A key one character longer than its column keeps is another report's: the daily list's printout
        // is then a report printed for the first time.
        const bool ownRow =
            at.key == QLatin1String("G_KAOQIN") &&
            !(odd.column.name == QLatin1String("F_Key") && odd.kind == oddvalues::Kind::TooLong);
        if (ownRow) {
            // Printed: with the key's own layout, and no second row for the key.
            if (rowsOf(now).size() != 1 || now.size() != stored.size())
                faults << odd.Name() + ": layouts became " + now.join(',') + " from " + stored.join(',');
            if (!paper.contains(QStringLiteral("本厂考勤明细")))
                faults << odd.Name() + ": printed with another layout than the key's own";
        } else {
            // A new report: one new row, its number past every stored one.
            const QStringList added = rowsOf(now);
            if (added.size() != 1 || now.size() != stored.size() + 1 || now.mid(0, stored.size()) != stored)
                faults << odd.Name() + ": layouts became " + now.join(',') + " from " + stored.join(',');
            else if (added[0].section('|', 1).toInt() <= std::max(2, odd.value.toInt()))
                faults << odd.Name() + ": the new report took the used number " + added[0];
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::vector<PrnCase> PrnCases() {
    std::vector<PrnCase> out;
    for (int i = 0; i < int(PrnRows().size()); ++i)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QStringLiteral("T_Prn")))
            out.push_back(PrnCase{i, k});
    return out;
}

INSTANTIATE_TEST_SUITE_P(ThePrintout, PrintLayouts, ::testing::ValuesIn(PrnCases()),
                         [](const ::testing::TestParamInfo<PrnCase>& i) {
                             return QStringLiteral("T_Prn_%1_%2")
                                 .arg(QString::fromLatin1(PrnRows()[i.param.row].what),
                                      oddvalues::KindTag(i.param.kind))
                                 .toStdString();
                         });

}  // namespace
