// Every editor of every table, on a row with one value stored as another program would: opened as the user
// opens it (from its list, or alone: the login), another field changed through its control, saved as the
// user saves (F2 or the save button). Nothing ends the program; the row is then the stored row with only
// that field changed (every other column byte for byte as it was, on a second connection), or the editor
// told why it would not open or save and the row is as it was.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "OddValues.h"
#include "StoredValuesTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "reference/frmShf.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "shell/frmLogin.h"
#include "shell/frmUser.h"
#include "shell/modForms.h"
#include "support/DayBoardClicks.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"
#include "ui/Application.h"

using oddvalues::Odd;
using testsupport::requireChild;

namespace {

// A field the user changes in an editor: its column, and the change made through its control, which gives
// what the column then holds (empty: any value but the stored one, for a text the editor encodes).
struct Change {
    const char* column;
    std::function<QString(QWidget*)> make;
};

// Selects the whole text of a box and types over it, as the user does.
Change Typed(const char* box, const char* column, const char* text = "7") {
    return {column, [box, text](QWidget* e) {
                auto* b = requireChild<QLineEdit>(e, box);
                b->setFocus();
                QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(b, QString::fromUtf8(text));
                return QString::fromUtf8(text);
            }};
}

// On a day board (plan, roster): "click to place", a shift chosen by the keyboard, a click on the cell of
// day `cell + 1`.
Change Placed(int cell, const char* column) {
    return {column, [cell](QWidget* e) { return testsupport::PlaceShift(e, cell); }};
}

// What a row of the table does with an editor that stores nothing in the row (the login; a new account):
// whether it did what the user asked, and a fault when it did it wrongly.
struct Outcome {
    bool done = false;
    QString fault;
};
using Judge =
    std::function<Outcome(QWidget* editor, const QString& dbPath, const QMap<QString, QString>& stored)>;

// A table's row the odd value goes into, the window the user starts from and how it shows that row (a
// column and its cell text; none: the editor opens alone), how the editor is opened, the fields the test
// may change in it (the first not holding the odd value is taken; the only one if there is no other), how
// it is saved (F2 where not given) and, for an editor that stores nothing in the row, how it is judged.
struct EditorRow {
    const char* name;
    const char* table;
    const char* row;
    std::vector<std::pair<const char*, const char*>> shown;
    std::function<QWidget*()> list;
    std::function<void(QWidget* list)> open;
    std::vector<Change> fields;
    std::function<void(QWidget*)> save = {};
    Judge judge = {};
};

// The list's own way to open the editor of its current row: 修改, else the edit button, else a double click.
void EditFromList(QWidget* list) {
    if (auto* edit = list->findChild<QAction*>(QStringLiteral("BTN_EDIT")))
        edit->trigger();
    else if (auto* button = list->findChild<QPushButton*>(QStringLiteral("cmdEdit")))
        button->click();
    else if (auto* grid = list->findChild<grid::FlexGrid*>())
        grid->DblClick();
}

std::function<void(QWidget*)> Clicking(const char* button) {
    return [button](QWidget* w) { QTest::mouseClick(requireChild<QPushButton>(w, button), Qt::LeftButton); };
}

// The login: the user picks his account as listed (the one called Boss, however another program wrote the
// name) and types his password.
QString PickAccount(QWidget* e) {
    auto* user = requireChild<QComboBox>(e, "cboUser");
    for (int i = 0; i < user->count(); ++i)
        if (user->itemText(i).trimmed().startsWith(QStringLiteral("Boss"), Qt::CaseInsensitive)) {
            user->setFocus();
            user->setCurrentIndex(i);
        }
    auto* password = requireChild<QLineEdit>(e, "txtPassword");
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("pw1"));
    return QString();
}

const std::vector<EditorRow>& EditorRows() {
    const auto leave = [](const char* name, const char* table, int kind) {
        return EditorRow{name,
                         table,
                         "F_ID=1",
                         {{"F_ID", "1"}},
                         [kind] { return Leave(kind); },
                         EditFromList,
                         {Typed("txtHour", "F_Hour"), Typed("txtReason", "F_Reason")}};
    };
    static const std::vector<EditorRow> rows = {
        {"T_Emp",
         "T_Emp",
         "F_EmpID='E01'",
         {{"F_EmpID", "E01"}},
         [] { return new frmEmp; },
         EditFromList,
         {Typed("txtTel", "F_Tel"), Typed("txtAddr", "F_Addr")}},
        {"T_Dept",
         "T_Dept",
         "F_ID=1",
         {{"F_ID", "1"}},
         [] { return Items(C_ITEM_DEPT); },
         EditFromList,
         {Typed("txtNote", "F_Note"), Typed("txtName", "F_Name")}},
        {"T_BCType",
         "T_BCType",
         "F_ID=1",
         {{"F_ID", "1"}},
         [] { return Items(C_ITEM_BCTYPE); },
         EditFromList,
         {Typed("txtNote", "F_Note"), Typed("txtName", "F_Name")}},
        {"T_RostCode",
         "T_RostCode",
         "F_ID=1",
         {{"F_ID", "1"}},
         [] { return Items(C_ITEM_ROSTCODE); },
         EditFromList,
         {Typed("txtNote", "F_Note"), Typed("txtName", "F_Name")}},
        {"T_Holiday",
         "T_Holiday",
         "F_ID=1",
         {{"F_Name", "May节"}, {"F_DateFr", "2004-05-01"}},
         [] { return new frmHol; },
         EditFromList,
         {Typed("txtName", "F_Name")}},
        {"T_KQJ",
         "T_KQJ",
         "F_Name='Gate一'",
         {{"F_Name", "Gate一"}},
         [] { return new frmKQJ; },
         EditFromList,
         {Typed("txtName", "F_Name")}},
        leave("T_SJ", "T_SJ", QK_SJ),
        leave("T_BJ", "T_BJ", QK_BJ),
        leave("T_XJ", "T_XJ", QK_XJ),
        leave("T_CC", "T_CC", QK_CC),
        {"T_JB",
         "T_JB",
         "F_ID=1",
         {{"F_ID", "1"}},
         [] { return new frmJBan; },
         EditFromList,
         {Typed("txtReason", "F_Reason"), Typed("txtHour", "F_JBHours")}},
        {"T_WQ",
         "T_WQ",
         "F_ID=1",
         {{"F_ID", "1"}},
         [] { return new frmWQin; },
         EditFromList,
         {Typed("txtReason", "F_Reason")}},
        {"T_Shift",
         "T_Shift",
         "F_Name='白班'",
         {{"F_Name", "白班"}},
         [] { return new frmShf; },
         EditFromList,
         {Typed("txtLimit_2", "F_LimitCD", "37"), Typed("txtLimit_3", "F_LimitZT", "37")}},
        {"T_PBSet",
         "T_PBSet",
         "F_Name='P月'",
         {{"F_Name", "P月"}},
         [] { return new frmPlan; },
         EditFromList,
         {Placed(4, "F_D5"), Placed(5, "F_D6")}},
        {"T_Roster_Personal",
         "T_Roster",
         "ROSTER_NUM=9",
         {{"ROSTER_NUM", "9"}, {"EMP_ID", "E07"}},
         [] { return new frmRostB; },
         EditFromList,
         {Placed(4, "F_D5"), Placed(5, "F_D6")}},
        {"T_Roster_Dept",
         "T_Roster",
         "ROSTER_NUM=10",
         {{"ROSTER_NUM", "10"}},
         [] { return new frmRostB; },
         EditFromList,
         {Placed(4, "F_D5"), Placed(5, "F_D6")}},
        {"T_KQ",
         "T_KQ",
         "F_EmpID='E01' and F_Date='2004-03-02'",
         {{"F_EmpID", "E01"}, {"F_Date", "2004-03-02"}},
         [] { return new frmKQ; },
         EditFromList,
         {Typed("txtCDNum", "F_CDNum"), Typed("txtNote", "F_Note")}},
        {"T_MTJ",
         "T_MTJ",
         "F_EmpID='E01'",
         {{"F_EmpID", "E01"}},
         [] { return new frmMTJ; },
         EditFromList,
         {Typed("txtCDNum", "F_CD_Num"), Typed("txtNote", "F_Note")}},
        // The rights and the password of an account, from the user list.
        {"T_User_Rights",
         "T_User",
         "F_ID=2",
         {{"F_UserID", "Boss"}},
         Users,
         Clicking("cmdRight"),
         {{"F_Right",
           [](QWidget* e) {
               QTest::mouseClick(requireChild<QCheckBox>(e, "chkRight_3"), Qt::LeftButton);
               return QString();
           }}},
         Clicking("cmdOK")},
        {"T_User_Password",
         "T_User",
         "F_ID=2",
         {{"F_UserID", "Boss"}},
         Users,
         Clicking("cmdChange"),
         {{"F_Pwd",
           [](QWidget* e) {
               // The old password, the new one twice.
               for (const auto& [box, text] : {std::pair{"txtPwd_0", "pw1"}, std::pair{"txtPwd_1", "pw2"},
                                               std::pair{"txtPwd_2", "pw2"}}) {
                   auto* b = requireChild<QLineEdit>(e, box);
                   b->setFocus();
                   QTest::keyClicks(b, text);
               }
               return QString();
           }}},
         Clicking("cmdOK")},
        // A new account beside the stored one: the stored row stays as it was, the new one is added or
        // refused with a word.
        {"T_User_Add",
         "T_User",
         "F_ID=2",
         {{"F_UserID", "Boss"}},
         Users,
         Clicking("cmdAdd"),
         {{"",
           [](QWidget* e) {
               for (const auto& [box, text] : {std::pair{"txtUser_0", "Zed"}, std::pair{"txtUser_2", "pw"},
                                               std::pair{"txtUser_3", "pw"}}) {
                   auto* b = requireChild<QLineEdit>(e, box);
                   b->setFocus();
                   QTest::keyClicks(b, text);
               }
               return QString();
           }}},
         {},
         [](QWidget*, const QString& dbPath, const QMap<QString, QString>&) {
             ado::Connection other;
             other.Open(dbPath, testsupport::TestDbKey());
             return Outcome{
                 !testsupport::QueryRows(other, "select F_ID from T_User where F_UserID='Zed'").isEmpty(),
                 {}};
         }},
        // The login reads the account: it lets in the account picked, or none, with a word.
        {"T_User_Login",
         "T_User",
         "F_ID=2",
         {},
         {},
         [](QWidget*) {
             frmLogin login;
             login.IsFirstLogin = true;
             login.exec();
         },
         {{"", PickAccount}},
         Clicking("cmdLogin"),
         [](QWidget* e, const QString&, const QMap<QString, QString>& stored) {
             auto* login = qobject_cast<frmLogin*>(e);
             if (!login) return Outcome{false, QStringLiteral("the login did not open")};
             if (!login->IsLoginOK) return Outcome{};
             const QString name = stored.value("F_UserID"), number = stored.value("F_ID");
             if ("'" + login->LoginName + "'" != name || QString::number(login->LoginUserNo) != number)
                 return Outcome{true, QStringLiteral("logged in as %1 (%2), the account picked is %3 (%4)")
                                          .arg(login->LoginName)
                                          .arg(login->LoginUserNo)
                                          .arg(name, number)};
             return Outcome{true, {}};
         }},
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

// Acts once on the first window that opens after it was made: a modal one while it is open (the action
// runs inside its exec()), else one shown beside the list (Check() after the opening returned).
class OnOpening {
public:
    explicit OnOpening(std::function<void(QWidget*)> act) : act_(std::move(act)) {
        for (QWidget* w : QApplication::topLevelWidgets()) before_.insert(w);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(10);
    }
    void Check() {
        if (acted_) return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!before_.contains(t) && t->isVisible() && qobject_cast<QDialog*>(t)) w = t;
        if (!w || before_.contains(w)) return;
        acted_ = true;
        timer_.stop();
        QPointer<QWidget> open(w);
        act_(w);
        // A window its save left open is closed without saving.
        if (open && open->isVisible()) {
            QTest::keyClick(open, Qt::Key_Escape);
            if (open && open->isVisible()) open->close();
        }
    }
    bool Acted() const { return acted_; }

private:
    std::function<void(QWidget*)> act_;
    QSet<QWidget*> before_;
    QTimer timer_;
    bool acted_ = false;
};

class EditorSaves : public StoredValuesTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    const EditorRow& At() const { return EditorRows()[GetParam().row]; }

    // The stored row by its rowid, every column as SQLite quotes it (so 8, '8', 8.0 and NULL differ),
    // read on a connection of its own.
    QMap<QString, QString> Row(qlonglong rowid) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        QStringList parts;
        for (const oddvalues::Column& c : oddvalues::ColumnsOf(QString::fromLatin1(At().table)))
            parts << QStringLiteral("quote(%1)").arg(c.name);
        ado::Recordset rs;
        rs.Open(QStringLiteral("select %1 from %2 where rowid=%3")
                    .arg(parts.join(','), QString::fromLatin1(At().table))
                    .arg(rowid),
                other);
        QMap<QString, QString> out;
        if (rs.Eof()) return out;
        int i = 0;
        for (const oddvalues::Column& c : oddvalues::ColumnsOf(QString::fromLatin1(At().table)))
            out.insert(c.name, rs.Field(i++).toString());
        return out;
    }
};

// Whether a stored value, as SQLite quotes it, holds what the user typed: '7', 7 and 7.0 all hold "7".
bool Holds(const QString& quoted, const QString& typed) {
    QString v = quoted;
    if (v.startsWith('\'') && v.endsWith('\'') && v.size() >= 2)
        v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool isNumber = false, typedNumber = false;
    const double d = v.toDouble(&isNumber), t = typed.toDouble(&typedNumber);
    return v == typed || (isNumber && typedNumber && d == t);
}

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
        // A row whose own number the odd value is, is found by it.
        const qlonglong id = odd.column.rowid ? odd.value.toLongLong() : rowid;
        const QMap<QString, QString> stored = Row(id);
        // The field to change: one that does not hold the odd value, else the only one there is.
        auto field = std::find_if(at.fields.begin(), at.fields.end(), [&](const Change& f) {
            return odd.column.name != QLatin1String(f.column);
        });
        if (field == at.fields.end()) field = at.fields.begin();
        const QString column = QString::fromLatin1(field->column);

        // Boxes of this save alone, each answered as queued here, else with its default button.
        testsupport::MsgBoxRecorder rec;
        std::unique_ptr<QWidget> list(at.list ? at.list() : nullptr);
        if (list) {
            list->resize(1000, 560);
            list->show();
            QApplication::processEvents();
            FillList(list.get(), rec);
            const std::vector<QStringList> rows = ShownRows(list.get());
            // The row that shows every cell named: the odd value where it is in one of them (a NULL one,
            // shown empty, is passed over).
            const auto shows = [&](const QStringList& cells) {
                return std::all_of(at.shown.begin(), at.shown.end(), [&](const auto& s) {
                    const bool oddHere = odd.column.name == QLatin1String(s.first);
                    if (oddHere && odd.value.isNull()) return true;
                    const QString text = oddHere ? odd.value.toString() : QString::fromUtf8(s.second);
                    return std::any_of(cells.begin(), cells.end(),
                                       [&](const QString& c) { return c.trimmed() == text.trimmed(); });
                });
            };
            const auto found = std::find_if(rows.begin(), rows.end(), shows);
            if (found == rows.end()) {
                // Not listed: only when the list says why.
                if (rec.Calls().empty()) faults << odd.Name() + ": the row is not listed and nothing told";
                ++refused;
                continue;
            }
            ClickShownRow(list.get(), int(found - rows.begin()));
        }
        bool opened = false;
        QString expected;
        Outcome outcome;
        OnOpening watch([&](QWidget* e) {
            opened = true;
            expected = field->make(e);
            if (at.save)
                at.save(e);
            else
                QTest::keyClick(e->focusWidget() ? e->focusWidget() : e, Qt::Key_F2);
            if (at.judge) outcome = at.judge(e, folder->DbPath(), stored);
            rec.Answer(ui::vbNo);  // closing what the save left open: not saved
        });
        at.open(list.get());
        watch.Check();
        QApplication::processEvents();
        QStringList prompts;
        for (const ui::MsgBoxCall& c : rec.Calls()) prompts << c.prompt;
        const QString told = prompts.join('\n');
        if (told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
            faults << odd.Name() + ": an exception escaped: " + told;
        if (!outcome.fault.isEmpty()) faults << odd.Name() + ": " + outcome.fault;
        const QMap<QString, QString> after = Row(id);
        const bool changed = after != stored;
        if (!changed && !outcome.done) {
            // Not saved: only when the user was told why.
            if (told.isEmpty()) faults << odd.Name() + ": nothing saved and nothing told";
            ++refused;
            continue;
        }
        ++saved;
        if (!opened) faults << odd.Name() + ": the row changed though no editor opened";
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const QString now = after.value(it.key());
            if (it.key() == column) {
                if (expected.isEmpty() ? now == it.value() : !Holds(now, expected))
                    faults << odd.Name() + ": the changed " + column + " stored as " + now;
                continue;
            }
            if (now != it.value())
                faults << odd.Name() + ": untouched " + it.key() + "=" + it.value() + " became " + now +
                              (told.isEmpty() ? QString() : "; told: " + told);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << saved << " saved, " << refused
                                  << " refused, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<EditorCase>& info) {
    return QStringLiteral("%1_%2")
        .arg(QString::fromLatin1(EditorRows()[info.param.row].name), oddvalues::KindTag(info.param.kind))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorSaves, ::testing::ValuesIn(EditorCases()), CaseName);

}  // namespace
