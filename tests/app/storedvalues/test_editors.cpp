// Every editor a list opens, on a row with one value stored as another program would: opened from its list
// as the user does, another field changed, saved with F2. Nothing ends the program; the row is then the
// stored row with only that field changed (every other column byte for byte as it was), or the editor told
// why it would not save and the row is as it was.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "OddValues.h"
#include "StoredValuesTest.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "terminals/frmKQJ.h"
#include "ui/Application.h"

using oddvalues::Odd;

namespace {

// A list, the row of its table the odd value goes into, how the list shows that row (a cell's text), and
// the fields the test may change in its editor (a box and its column), the first one not holding the odd
// value being taken.
struct EditorRow {
    const char* table;
    const char* row;
    const char* shownKey;   // a cell of the row in the list
    const char* keyColumn;  // the column that cell shows
    std::function<QWidget*()> open;
    std::vector<std::pair<const char*, const char*>> fields;
};

const std::vector<EditorRow>& EditorRows() {
    static const std::vector<EditorRow> rows = {
        {"T_Emp",
         "F_EmpID='E01'",
         "E01",
         "F_EmpID",
         [] { return new frmEmp; },
         {{"txtTel", "F_Tel"}, {"txtAddr", "F_Addr"}}},
        {"T_Dept",
         "F_ID=1",
         "1",
         "F_ID",
         [] { return Items(C_ITEM_DEPT); },
         {{"txtNote", "F_Note"}, {"txtName", "F_Name"}}},
        {"T_BCType",
         "F_ID=1",
         "1",
         "F_ID",
         [] { return Items(C_ITEM_BCTYPE); },
         {{"txtNote", "F_Note"}, {"txtName", "F_Name"}}},
        {"T_RostCode",
         "F_ID=1",
         "1",
         "F_ID",
         [] { return Items(C_ITEM_ROSTCODE); },
         {{"txtNote", "F_Note"}, {"txtName", "F_Name"}}},
        {"T_Holiday", "F_ID=1", "May节", "F_Name", [] { return new frmHol; }, {{"txtName", "F_Name"}}},
        {"T_KQJ", "F_Name='Gate一'", "Gate一", "F_Name", [] { return new frmKQJ; }, {{"txtName", "F_Name"}}},
        {"T_SJ",
         "F_ID=1",
         "1",
         "F_ID",
         [] { return Leave(QK_SJ); },
         {{"txtHour", "F_Hour"}, {"txtReason", "F_Reason"}}},
        {"T_JB",
         "F_ID=1",
         "1",
         "F_ID",
         [] { return new frmJBan; },
         {{"txtReason", "F_Reason"}, {"txtHour", "F_JBHours"}}},
        {"T_WQ", "F_ID=1", "1", "F_ID", [] { return new frmWQin; }, {{"txtReason", "F_Reason"}}},
    };
    return rows;
}

struct EditorCase {
    int row;
    oddvalues::Kind kind;
};

std::vector<EditorCase> EditorCases() {
    std::vector<EditorCase> out;
    for (int i = 0; i < int(EditorRows().size()); ++i)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(EditorRows()[i].table)))
            out.push_back(EditorCase{i, k});
    return out;
}

class EditorSaves : public StoredValuesTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    const EditorRow& At() const { return EditorRows()[GetParam().row]; }

    // The stored row, every column as text ("<null>" for NULL), found by its rowid.
    QStringList Row(qlonglong rowid) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Recordset rs;
        rs.Open(
            QStringLiteral("select * from %1 where rowid=%2").arg(QString::fromLatin1(At().table)).arg(rowid),
            other);
        QStringList out;
        if (rs.Eof()) return out;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.Field(i);
            out << rs.FieldName(i) + '=' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }
};

TEST_P(EditorSaves, AnEditorSavesOnlyTheFieldTheUserChanged) {
    const EditorRow& at = At();
    const QString table = QString::fromLatin1(at.table), row = QString::fromUtf8(at.row);
    const qlonglong rowid =
        testsupport::QueryRows(conn, QStringLiteral("select rowid from %1 where %2").arg(table, row))
            .value(0)
            .toLongLong();
    ASSERT_GT(rowid, 0) << at.row;
    const std::vector<Odd> odds = oddvalues::OddsOfRow(conn, table, row, {}, {GetParam().kind});
    QStringList faults;
    int saved = 0, refused = 0;
    for (const Odd& odd : odds) {
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        const QStringList stored = Row(rowid);
        // The field to change: one that does not hold the odd value.
        const auto field = std::find_if(at.fields.begin(), at.fields.end(), [&](const auto& f) {
            return odd.column.name != QLatin1String(f.second);
        });
        if (field == at.fields.end()) continue;
        const QString typed = QStringLiteral("7");
        const QString shownKey = odd.column.name == QLatin1String(at.keyColumn) && !odd.value.isNull()
                                     ? odd.value.toString()
                                     : QString::fromUtf8(at.shownKey);

        // Boxes of this save alone, each answered as queued here, else with its default button.
        testsupport::MsgBoxRecorder rec;
        std::unique_ptr<QWidget> list(at.open());
        list->resize(1000, 560);
        list->show();
        QApplication::processEvents();
        auto* grid = list->findChild<grid::FlexGrid*>();
        ASSERT_NE(grid, nullptr);
        if (grid->Rows() <= grid->FixedRows())
            if (auto* refresh = list->findChild<QAction*>(QStringLiteral("BTN_REFRESH"))) {
                rec.Answer(ui::vbYes);
                refresh->trigger();
            }
        int found = -1;
        for (int r = grid->FixedRows(); r < grid->Rows() && found < 0; ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                if (grid->TextMatrix(r, c).trimmed() == shownKey.trimmed()) found = r;
        if (found < 0) {
            faults << odd.Name() + ": the row is not listed";
            continue;
        }
        grid->SetRow(found);
        grid->SetRowSel(found);
        grid->SetCol(0);
        bool opened = false;
        testsupport::ModalDriver driver([&](QWidget* e) {
            opened = true;
            auto* box = e->findChild<QLineEdit*>(QString::fromLatin1(field->first));
            if (!box || !box->isEnabled()) {
                rec.Answer(ui::vbNo);
                QTest::keyClick(e, Qt::Key_Escape);
                return;
            }
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_F2);
            if (e->isVisible()) {
                rec.Answer(ui::vbNo);
                QTest::keyClick(e, Qt::Key_Escape);
                if (e->isVisible()) e->close();
            }
        });
        if (auto* edit = list->findChild<QAction*>(QStringLiteral("BTN_EDIT")))
            edit->trigger();
        else if (auto* button = list->findChild<QPushButton*>(QStringLiteral("cmdEdit")))
            button->click();
        else
            grid->DblClick();
        driver.Done();
        QStringList prompts;
        for (const ui::MsgBoxCall& c : rec.Calls()) prompts << c.prompt;
        const QString told = prompts.join('\n');
        if (told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
            faults << odd.Name() + ": an exception escaped: " + told;
        const QStringList after = Row(rowid);
        if (after == stored) {
            // Not saved: only when the user was told why.
            if (told.isEmpty()) faults << odd.Name() + ": nothing saved and nothing told";
            ++refused;
            continue;
        }
        ++saved;
        if (!opened) faults << odd.Name() + ": the row changed though no editor opened";
        for (int i = 0; i < std::max(after.size(), stored.size()); ++i) {
            const QString column = stored.value(i).section('=', 0, 0);
            if (column == QLatin1String(field->second)) {
                if (after.value(i) != column + '=' + typed)
                    faults << odd.Name() + ": the changed field stored as " + after.value(i);
                continue;
            }
            if (after.value(i) != stored.value(i))
                faults << odd.Name() + ": untouched " + stored.value(i) + " became " + after.value(i) +
                              (told.isEmpty() ? QString() : "; told: " + told);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << saved << " saved, " << refused
                                  << " refused, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<EditorCase>& info) {
    return QStringLiteral("%1_%2")
        .arg(QString::fromLatin1(EditorRows()[info.param.row].table), oddvalues::KindTag(info.param.kind))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorSaves, ::testing::ValuesIn(EditorCases()), CaseName);

}  // namespace
