// A list acts on a record by its key as stored: a key holding a tab, a line break or blanks at its ends
// shows as a blank or trimmed in its cell, yet the editor opens on that record, its save lands there, and
// a deletion removes it and nothing else. An editor refuses such characters when they are typed or pasted.
// A second connection to the file observes what was stored.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "RefTest.h"
#include "ado/JetSql.h"
#include "calc/modCalc.h"
#include "core/KeyReferences.h"
#include "core/mdlConst.h"
#include "reference/EditorForm.h"
#include "reference/ListForm.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "reference/frmShf.h"
#include "reference/frmShfE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "roster/frmPlan.h"
#include "roster/frmPlanE.h"
#include "shell/frmEmpL.h"
#include "shell/frmUser.h"
#include "shell/modForms.h"
#include "support/StoredTexts.h"
#include "support/TypeOver.h"
#include "terminals/frmKQJ.h"
#include "terminals/frmKQJE.h"
#include "ui/ResString.h"

using testsupport::requireChild;

namespace {

// One list keyed by a name or number the user types, as the tests drive it.
struct ListKind {
    const char* what;
    std::function<std::unique_ptr<ListForm>()> open;
    const char* table;
    const char* keyColumn;
    int keyCell;         // the grid column showing the key
    const char* keyBox;  // the editor's box of the key
    // B's row of `key`; n tells rows apart where another column must be unique.
    std::function<QString(const QString& key, int n)> insert;
    // A change of the editor's that the save writes to `field`, giving `changed`.
    std::function<void(QWidget* editor)> change;
    const char* field;
    QString original, changed;  // the other row's value; the record's after the save
};

template <class List>
std::unique_ptr<ListForm> Open() {
    auto list = std::make_unique<List>();
    list->resize(1000, 520);
    list->show();
    return list;
}

const ListKind& Kind(int i);

// Opens a window in which a key is entered: a list, or the code list of `table` in its editing mode.
using OpenWindow = std::function<std::unique_ptr<QWidget>()>;
OpenWindow KeyList(std::unique_ptr<ListForm> (*open)()) {
    return [open]() -> std::unique_ptr<QWidget> { return open(); };
}
OpenWindow CodeList(int table) {
    return [table]() -> std::unique_ptr<QWidget> {
        auto l = std::make_unique<frmIList>();
        EXPECT_TRUE(forms::SetMembers(l.get(), {{"IsEditMode", true}, {"TableIndex", table}}));
        l->resize(1000, 520);
        l->show();
        return l;
    };
}

class StoredKeys : public RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        b.Open(folder->DbPath(), testsupport::TestDbKey());
        b.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
        LoadItemArray(C_ITEM_DEPT, gDeptList);
    }
    void TearDown() override {
        list.reset();
        frmEmpL::Unload();
        b.Close();
        RefTest::TearDown();
    }

    // B's value of one column, or "(none)" when no row holds the key exactly.
    QString OfB(const ListKind& k, const char* column, const QString& key) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select %1 from %2 where %3=%4")
                    .arg(QString::fromLatin1(column), QString::fromLatin1(k.table),
                         QString::fromLatin1(k.keyColumn), ado::Quote(key)),
                b);
        return rs.Eof() ? QStringLiteral("(none)") : rs.Field(0).toString();
    }
    QStringList RowsOfB(const QString& sql) { return testsupport::QueryRows(b, sql); }
    int CountOfB(const char* table) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)), b);
        return rs.Field(0).toInt();
    }

    // Clicks the row whose key cell does not read `other`.
    int ClickRowNot(const ListKind& k, const QString& other) {
        grid::FlexGrid* g = list->Grid();
        for (int r = g->FixedRows(); r < g->Rows(); ++r) {
            if (g->TextMatrix(r, k.keyCell) == other) continue;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(g->Model()->ToViewRow(r), k.keyCell)).center());
            EXPECT_EQ(g->Row(), r);
            return r;
        }
        ADD_FAILURE() << "no row besides " << other.toStdString();
        return -1;
    }

    void Delete() {
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_DEL");
    }

    // Ctrl+E on the current row; `act` works the editor, which must be closed after it.
    void Modify(const std::function<void(QWidget*)>& act) {
        testsupport::ModalDriver driver([&](QWidget* w) {
            ASSERT_NE(qobject_cast<EditorForm*>(w), nullptr) << w->metaObject()->className();
            QApplication::setActiveWindow(w);
            act(w);
        });
        QTest::keyClick(list->Grid(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(driver.Done()) << "no editor opened";
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    }

    ado::Connection b;
    std::unique_ptr<ListForm> list;
};

const ListKind kKinds[] = {
    {"shifts", Open<frmShf>, "T_Shift", "F_Name", 0, "txtName",
     [](const QString& key, int) {
         return QStringLiteral("insert into T_Shift(F_Name,F_Type) values(%1,'白天')").arg(ado::Quote(key));
     },
     [](QWidget* e) {
         auto* type = requireChild<QLineEdit>(e, "txtType");
         type->setFocus();
         QTest::keyClick(type, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(type, "night");
     },
     "F_Type", "白天", "night"},
    {"employees", Open<frmEmp>, "T_Emp", "F_EmpID", 0, "txtCode",
     [](const QString& key, int) {
         return QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values(%1,'甲','生产部',1)")
             .arg(ado::Quote(key));
     },
     [](QWidget* e) {
         auto* name = requireChild<QLineEdit>(e, "txtName");
         name->setFocus();
         QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(name, "Li");
     },
     "F_Name", "甲", "Li"},
    {"terminals", Open<frmKQJ>, "T_KQJ", "F_Name", 1, "txtName",
     [](const QString& key, int n) {
         return QStringLiteral(
                    "insert into T_KQJ(F_Name,F_Address,F_State,F_Comm,F_CommSpeed) "
                    "values(%1,'%2','未知','1','1')")
             .arg(ado::Quote(key), QString::number(n));
     },
     [](QWidget* e) {
         auto* address = requireChild<QLineEdit>(e, "txtAddress");
         address->setFocus();
         QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(address, "9");
     },
     "F_Address", "2", "9"},
    {"plans", Open<frmPlan>, "T_PBSet", "F_Name", 0, "txtName",
     [](const QString& key, int) {
         return QStringLiteral("insert into T_PBSet(F_Name,F_Type) values(%1,'月')").arg(ado::Quote(key));
     },
     [](QWidget* e) { QTest::mouseClick(requireChild<QRadioButton>(e, "optWeek"), Qt::LeftButton); },
     "F_Type", "月", "周"},
};

const ListKind& Kind(int i) {
    return kKinds[i];
}

const QString kKeys[] = {QStringLiteral("贴\t班"), QStringLiteral("晚班 "), QStringLiteral(" 晚班"),
                         QStringLiteral("a\r\nb")};
const QString kOther = QStringLiteral("其他");

}  // namespace

// Each list × each stored key: a deletion from a fresh list; an editor that opens on the stored record and
// saves a change to it, then a deletion from the same list. The other row is never touched.
TEST_F(StoredKeys, EveryListModifiesAndDeletesTheRecordItsRowShowsWhateverItsKeyHolds) {
    for (const ListKind& k : kKinds) {
        for (const QString& key : kKeys) {
            for (const bool modifyFirst : {false, true}) {
                SCOPED_TRACE(std::string(k.what) + " [" + key.toStdString() + "]" +
                             (modifyFirst ? " modified, then deleted" : " deleted"));
                b.Execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(k.table)));
                b.Execute(k.insert(key, 1));
                b.Execute(k.insert(kOther, 2));
                list = k.open();
                ASSERT_EQ(list->Grid()->Rows(), 3);
                ClickRowNot(k, kOther);
                if (modifyFirst) {
                    boxes.Clear();
                    Modify([&](QWidget* e) {
                        EXPECT_EQ(requireChild<QLineEdit>(e, k.keyBox)->text(), key);
                        k.change(e);
                        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e,
                                        Qt::Key_F2);
                        if (e->isVisible()) {
                            ADD_FAILURE() << "the save did not close the editor";
                            e->close();
                        }
                    });
                    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
                    EXPECT_EQ(OfB(k, k.field, key), k.changed);
                    EXPECT_EQ(CountOfB(k.table), 2);
                }
                Delete();
                EXPECT_EQ(boxes.Count(), 1) << boxes.Last().prompt.toStdString();  // the question only
                EXPECT_EQ(OfB(k, k.keyColumn, key), "(none)");
                EXPECT_EQ(OfB(k, k.field, kOther), k.original);
                EXPECT_EQ(CountOfB(k.table), 1);
                EXPECT_EQ(list->Grid()->TextMatrix(1, k.keyCell), kOther);
                list.reset();
            }
        }
    }
}

// A key pasted with a control character within is refused by the box, which keeps its text; one an input
// method commits with it is refused by the save in the editor's words, and nothing is stored. One typed
// with blanks at its ends is stored trimmed, as every name is.
TEST_F(StoredKeys, AKeyBoxRefusesAPastedTabAndTrimsTypedBlanks) {
    struct Case {
        int kind;
        const char* typed;  // Latin-1 text typed after the paste
        QString pasted;
        QString message;  // empty: saved
        QString stored;
    };
    const Case cases[] = {
        {0,
         "",
         QStringLiteral("贴\t班"),
         QStringLiteral("班次编号不能含有制表符、换行符等控制字符，请重新输入！"),
         {}},
        {1,
         "",
         QStringLiteral("T\t1"),
         QStringLiteral("编号不能含有制表符、换行符等控制字符，请重新输入！"),
         {}},
        {1,
         "",
         QStringLiteral("T\r\n1"),
         QStringLiteral("编号不能含有制表符、换行符等控制字符，请重新输入！"),
         {}},
        {0, "  N1 ", QString(), QString(), QStringLiteral("N1")},
        {1, " E7  ", QString(), QString(), QStringLiteral("E7")},
    };
    for (const Case& c : cases) {
        const ListKind& k = Kind(c.kind);
        SCOPED_TRACE(std::string(k.what) + " [" + (c.pasted + QString::fromLatin1(c.typed)).toStdString() +
                     "]");
        b.Execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(k.table)));
        list = k.open();
        boxes.Clear();
        testsupport::ModalDriver driver([&](QWidget* e) {
            QApplication::setActiveWindow(e);
            if (c.kind == 1) requireChild<QLineEdit>(e, "txtName")->setText(QStringLiteral("甲"));
            auto* box = requireChild<QLineEdit>(e, k.keyBox);
            box->setFocus();
            if (!c.pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(c.pasted);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(box->text(), QString());
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_TRUE(boxes.Last().prompt.endsWith(QStringLiteral("粘贴的内容没有放入。")))
                    << boxes.Last().prompt.toStdString();
                boxes.Clear();
                testsupport::CommitText(box, c.pasted);
                EXPECT_EQ(box->text(), c.pasted);
            }
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_F2);
            if (c.message.isEmpty()) {
                EXPECT_FALSE(e->isVisible());
                return;
            }
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, c.message);
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->focusWidget(), box);
            boxes.Answer(ui::vbNo);  // leave without saving
            testsupport::requireChild<QPushButton>(e, "cmdClose")->click();
        });
        QTest::keyClick(list->Grid(), Qt::Key_F3);
        ASSERT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
            EXPECT_EQ(OfB(k, k.keyColumn, c.stored), c.stored);
            EXPECT_EQ(CountOfB(k.table), 1);
        } else {
            EXPECT_EQ(CountOfB(k.table), 0);
        }
        list.reset();
    }
}

// A key entered with a blank a run calls a blank at an end: the wide ones (U+3000 from an input method,
// U+00A0), and a tab or line end a cell copied from a sheet brings, are stored without it, as an ASCII
// blank is, so no run ever leaves the record out for it and no second record can look the same; a tab
// within the key (two cells copied) is refused naming the box. By F2 and by the save button, in every box
// of a key: the editors of the keys themselves, the new account's user name, and the employee number of
// every register's entry and of a swipe by hand. The second connection reads what was stored.
TEST_F(StoredKeys, AKeyEndingInABlankOrALineEndIsStoredWithoutItAndOneHoldingATabIsRefused) {
    struct Editor {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* table;
        const char* column;
        const char* box;
        const char* tabRefused;              // the words for a tab
        const char* blankRefused;            // for a key of blanks alone
        std::function<void(QWidget*)> fill;  // the other boxes a save needs
        const char* rows = "1";              // which of the table's rows the editor writes
    };
    // An entry dialog opened by itself, as its menu opens it: there is no list to press F3 in.
    const auto entry = [](auto make) {
        return [make]() -> std::unique_ptr<QWidget> { return std::unique_ptr<QWidget>(make()); };
    };
    const auto leave = [] {
        auto* f = new frmJiaQE;
        f->LeaveKind = QK_SJ;
        return f;
    };
    // 3 hours a day where the entry asks for hours, and an approver; 8:00 to 17:00 of today stand.
    const auto registerEntry = [](QWidget* e) {
        if (e->findChild<QLineEdit*>("txtHour")) testsupport::TypeOver(e, "txtHour", QStringLiteral("3"));
        if (auto* ratify = e->findChild<QComboBox*>("cboRatify"))
            ratify->setCurrentText(QStringLiteral("王经理"));
    };
    const char* const empTab = "员工编号不能含有制表符、换行符等控制字符，请重新输入！";
    const char* const empBlank = "员工编号不能为空，请输入！";
    const Editor editors[] = {
        {"employees", KeyList(Open<frmEmp>), "T_Emp", "F_EmpID", "txtCode",
         "编号不能含有制表符、换行符等控制字符，请重新输入！", "编  号:不能为空，请输入！",
         [](QWidget* e) {
             auto* name = requireChild<QLineEdit>(e, "txtName");
             name->setFocus();
             QTest::keyClicks(name, "Li");
         }},
        {"departments", CodeList(C_ITEM_DEPT), "T_Dept", "F_Name", "txtName",
         "名称不能含有制表符、换行符等控制字符，请重新输入！", "名称不能为空,请输入！", nullptr},
        {"rotation codes", CodeList(C_ITEM_ROSTCODE), "T_RostCode", "F_Name", "txtName",
         "名称不能含有制表符、换行符等控制字符，请重新输入！", "名称不能为空,请输入！", nullptr},
        {"shifts", KeyList(Open<frmShf>), "T_Shift", "F_Name", "txtName",
         "班次编号不能含有制表符、换行符等控制字符，请重新输入！", "班次编号:不能为空，请输入！", nullptr},
        {"plans", KeyList(Open<frmPlan>), "T_PBSet", "F_Name", "txtName",
         "排班名称不能含有制表符、换行符等控制字符，请重新输入！", "排班名称:不能为空，请输入！", nullptr},
        {"terminals", KeyList(Open<frmKQJ>), "T_KQJ", "F_Name", "txtName",
         "考勤机名称不能含有制表符、换行符等控制字符，请重新输入！", "考勤机名称:不能为空，请输入！",
         nullptr},
        {"users",
         [] {
             auto l = std::make_unique<frmUser>();
             l->show();
             return std::unique_ptr<QWidget>(std::move(l));
         },
         "T_User", "F_UserID", "txtUser_0", "用户名不能含有制表符、换行符等控制字符，请重新输入！",
         "用户名不能为空,请输入！", nullptr, "F_ID<>1"},
        {"leave entries", entry(leave), "T_SJ", "F_EmpID", "txtEmpID", empTab, empBlank, registerEntry},
        {"overtime entries", entry([] { return new frmJBanE; }), "T_JB", "F_EmpID", "txtEmpID", empTab,
         empBlank, registerEntry},
        {"field-work entries", entry([] { return new frmWQinE; }), "T_WQ", "F_EmpID", "txtEmpID", empTab,
         empBlank, registerEntry},
        {"swipes by hand", entry([] { return new frmShou; }), "T_Trans", "F_EmpID", "txtEmpID", empTab,
         empBlank, nullptr},
    };
    const auto paste = [](const QString& text) {
        return [text](QLineEdit* box) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        };
    };
    struct Entry {
        const char* what;
        std::function<void(QLineEdit*)> enter;
        QString shown;  // the box's text once entered
        enum { Stored, TabRefused, BlankRefused } outcome;
    };
    const Entry entries[] = {
        {"E05, then a full-width blank from the input method",
         [](QLineEdit* box) {
             QTest::keyClicks(box, "E05");
             testsupport::CommitText(box, QStringLiteral("\u3000"));
         },
         QStringLiteral("E05\u3000"), Entry::Stored},
        {"a no-break blank, then E05",
         [](QLineEdit* box) {
             QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("\u00a0"),
                                 Qt::NoModifier);
             QTest::keyClicks(box, "E05");
         },
         QStringLiteral("\u00a0E05"), Entry::Stored},
        // A paste loses its blanks at the ends as it goes in; one with a tab within never goes in (the box
        // table covers that), so the save's own refusal is met by what an input method commits.
        {"E05 and a tab, pasted", paste(QStringLiteral("E05\t")), QStringLiteral("E05"), Entry::Stored},
        {"E05 and a line end, pasted", paste(QStringLiteral("E05\n")), QStringLiteral("E05"), Entry::Stored},
        {"E0, a tab and 5, from the input method",
         [](QLineEdit* box) { testsupport::CommitText(box, QStringLiteral("E0\t5")); },
         QStringLiteral("E0\t5"), Entry::TabRefused},
        {"a full-width blank alone",
         [](QLineEdit* box) { testsupport::CommitText(box, QStringLiteral("\u3000")); },
         QStringLiteral("\u3000"), Entry::BlankRefused},
    };
    for (const Editor& ed : editors) {
        for (const Entry& en : entries) {
            for (const bool byKey : {true, false}) {
                SCOPED_TRACE(std::string(ed.what) + ": " + en.what + (byKey ? ", F2" : ", the save button"));
                b.Execute(QStringLiteral("delete from %1 where %2")
                              .arg(QString::fromLatin1(ed.table), QString::fromLatin1(ed.rows)));
                // The employee an entry is for, with a card for a swipe.
                if (QString::fromLatin1(ed.table) != "T_Emp")
                    b.Execute(
                        "insert or replace into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_CardID) "
                        "values('E05','乙','生产部',1,'C05')");
                std::unique_ptr<QWidget> window = ed.open();
                boxes.Clear();
                testsupport::ModalDriver driver([&](QWidget* e) {
                    QApplication::setActiveWindow(e);
                    if (ed.fill) ed.fill(e);
                    auto* box = requireChild<QLineEdit>(e, ed.box);
                    box->setFocus();
                    en.enter(box);
                    EXPECT_EQ(box->text(), en.shown);
                    if (byKey)
                        QTest::keyClick(box, Qt::Key_F2);
                    else
                        QTest::mouseClick(requireChild<QPushButton>(e, "cmdSaveClose"), Qt::LeftButton);
                    if (en.outcome == Entry::Stored) {
                        EXPECT_FALSE(e->isVisible());
                        return;
                    }
                    ASSERT_EQ(boxes.Count(), 1);
                    EXPECT_EQ(
                        boxes.Last().prompt,
                        QString::fromUtf8(en.outcome == Entry::TabRefused ? ed.tabRefused : ed.blankRefused));
                    EXPECT_TRUE(e->isVisible());
                    EXPECT_EQ(e->focusWidget(), box);
                    boxes.Answer(ui::vbNo);  // leave without saving
                    requireChild<QPushButton>(e, "cmdClose")->click();
                });
                if (auto* users = qobject_cast<frmUser*>(window.get()))
                    QTest::mouseClick(requireChild<QPushButton>(users, "cmdAdd"), Qt::LeftButton);
                else if (auto* g = window->findChild<grid::FlexGrid*>())
                    QTest::keyClick(g, Qt::Key_F3);
                else
                    static_cast<QDialog*>(window.get())->exec();
                ASSERT_TRUE(driver.Done());
                EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
                const bool stored = en.outcome == Entry::Stored;
                if (stored) {
                    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
                }
                EXPECT_EQ(RowsOfB(QStringLiteral("select quote(%1) from %2 where %3")
                                      .arg(QString::fromLatin1(ed.column), QString::fromLatin1(ed.table),
                                           QString::fromLatin1(ed.rows))),
                          stored ? QStringList{"'E05'"} : QStringList());
            }
        }
    }
}

// A key another program stored with a blank a run calls a blank at an end (U+3000 from an input method, a
// no-break blank, an ASCII one): a new record under the bare key would look the same in every list, so every
// editor of a key refuses it in the words it has for a key taken, by F2 and by the save button, and adds
// nothing. The record itself, opened for modifying and given its key without the blank, is not refused by its
// own row and is stored so. The second connection writes the stored key and reads what was stored.
TEST_F(StoredKeys, ANewKeyThatAStoredOneLooksTheSameAsIsRefusedByEveryEditorOfAKey) {
    const auto users = []() -> std::unique_ptr<QWidget> {
        auto l = std::make_unique<frmUser>();
        l->show();
        return l;
    };
    const auto type = [](QWidget* e, const char* box, const QString& text) {
        auto* b = requireChild<QLineEdit>(e, box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b, text);
    };
    struct Editor {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* stored;                                   // B's row, %1 the stored key
        const char* check;                                    // the stored keys, as B reads them
        const char* box;                                      // the box of the key
        std::function<void(QWidget*)> fill;                   // the other boxes a new record needs
        std::function<QString(const QString& stored)> taken;  // the refusal
        bool modifies;                                        // its list opens the stored record
    };
    const Editor editors[] = {
        {"employee numbers", KeyList(Open<frmEmp>),
         "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values(%1,'甲','生产部',1)",
         "select quote(F_EmpID) from T_Emp order by F_EmpID", "txtCode",
         [&](QWidget* e) { type(e, "txtName", "Li"); },
         [](const QString& stored) {
             return QStringLiteral("该编号已经是员工甲(%1)的编号，请重新输入！").arg(stored);
         },
         true},
        {"employee cards", KeyList(Open<frmEmp>),
         "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_CardID) values('E01','甲','生产部',1,%1)",
         "select quote(F_CardID) from T_Emp order by F_EmpID", "txtCardID",
         [&](QWidget* e) {
             type(e, "txtCode", "E02");
             type(e, "txtName", "Li");
         },
         [](const QString&) { return QStringLiteral("该卡号已经被员工甲(E01)使用，请重新输入！"); }, true},
        {"departments", CodeList(C_ITEM_DEPT), "insert into T_Dept(F_ID,F_Name) values(5,%1)",
         "select quote(F_Name) from T_Dept", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("部门“E05”已经存在，请重新输入！"); }, true},
        {"rotation codes", CodeList(C_ITEM_ROSTCODE), "insert into T_RostCode(F_ID,F_Name) values(5,%1)",
         "select quote(F_Name) from T_RostCode order by F_ID", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("轮值组合编号“E05”已经存在，请重新输入！"); }, true},
        {"shift types", CodeList(C_ITEM_BCTYPE), "insert into T_BCType(F_ID,F_Name) values(5,%1)",
         "select quote(F_Name) from T_BCType order by F_ID", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("班次类型“E05”已经存在，请重新输入！"); }, true},
        {"shifts", KeyList(Open<frmShf>), "insert into T_Shift(F_Name,F_Type) values(%1,'白天')",
         "select quote(F_Name) from T_Shift", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("班次“E05”已经存在，请重新输入！"); }, true},
        {"plans", KeyList(Open<frmPlan>), "insert into T_PBSet(F_Name,F_Type) values(%1,'月')",
         "select quote(F_Name) from T_PBSet", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("排班计划“E05”已经存在，请重新输入！"); }, true},
        {"terminals", KeyList(Open<frmKQJ>),
         "insert into T_KQJ(F_Name,F_Address,F_State,F_Comm,F_CommSpeed) values(%1,'7','未知','1','1')",
         "select quote(F_Name) from T_KQJ", "txtName", nullptr,
         [](const QString&) { return QStringLiteral("考勤机“E05”已经存在，请重新输入！"); }, true},
        {"users", users, "insert into T_User(F_ID,F_UserID,F_Name,F_Pwd,F_Right) values(7,%1,'','','')",
         "select quote(F_UserID) from T_User where F_ID<>1 order by F_ID", "txtUser_0", nullptr,
         [](const QString&) { return QStringLiteral("用户名\"E05\"已经存在，请输入其他用户名！"); }, false},
    };
    const QString keys[] = {QStringLiteral("E05\u3000"), QStringLiteral("\u00a0E05"), QStringLiteral("E05 ")};
    const auto quoted = [](const QString& key) { return QStringList{"'" + key + "'"}; };
    for (const Editor& ed : editors) {
        for (const QString& key : keys) {
            // Only this key stored (a plan must not meet a rotation code of the name, nor the reverse), and
            // the employees' department but for the departments' list.
            const QString check = QString::fromLatin1(ed.check);
            for (const char* clear : {"delete from T_Emp", "delete from T_RostCode", "delete from T_BCType",
                                      "delete from T_Shift", "delete from T_PBSet", "delete from T_KQJ",
                                      "delete from T_User where F_ID<>1"})
                b.Execute(QString::fromLatin1(clear));
            b.Execute(check.contains("T_Dept") ? "delete from T_Dept" : "delete from T_Dept where F_ID<>1");
            b.Execute(QString::fromUtf8(ed.stored).arg(ado::Quote(key)));
            ASSERT_EQ(RowsOfB(check), quoted(key));
            for (const bool byKey : {true, false}) {
                SCOPED_TRACE(std::string(ed.what) + " [" + key.toStdString() + "], a new record by " +
                             (byKey ? "F2" : "the save button"));
                std::unique_ptr<QWidget> window = ed.open();
                boxes.Clear();
                testsupport::ModalDriver driver([&](QWidget* e) {
                    QApplication::setActiveWindow(e);
                    if (ed.fill) ed.fill(e);
                    type(e, ed.box, "E05");
                    auto* box = requireChild<QLineEdit>(e, ed.box);
                    if (byKey)
                        QTest::keyClick(box, Qt::Key_F2);
                    else
                        QTest::mouseClick(requireChild<QPushButton>(e, "cmdSaveClose"), Qt::LeftButton);
                    ASSERT_EQ(boxes.Count(), 1);
                    EXPECT_EQ(boxes.Last().prompt, ed.taken(key));
                    EXPECT_TRUE(e->isVisible());
                    boxes.Answer(ui::vbNo);  // leave without saving
                    requireChild<QPushButton>(e, "cmdClose")->click();
                });
                if (auto* l = qobject_cast<frmUser*>(window.get()))
                    QTest::mouseClick(requireChild<QPushButton>(l, "cmdAdd"), Qt::LeftButton);
                else
                    QTest::keyClick(window->findChild<grid::FlexGrid*>(), Qt::Key_F3);
                ASSERT_TRUE(driver.Done());
                EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
                EXPECT_EQ(RowsOfB(check), quoted(key));
            }
            if (!ed.modifies) continue;
            SCOPED_TRACE(std::string(ed.what) + " [" + key.toStdString() + "], the record itself");
            std::unique_ptr<QWidget> window = ed.open();
            boxes.Clear();
            testsupport::ModalDriver driver([&](QWidget* e) {
                QApplication::setActiveWindow(e);
                EXPECT_EQ(requireChild<QLineEdit>(e, ed.box)->text(), key);
                type(e, ed.box, "E05");
                QTest::keyClick(requireChild<QLineEdit>(e, ed.box), Qt::Key_F2);
                if (e->isVisible()) {
                    ADD_FAILURE() << "the save did not close the editor: "
                                  << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
                    boxes.Answer(ui::vbNo);
                    requireChild<QPushButton>(e, "cmdClose")->click();
                }
            });
            grid::FlexGrid* g = window->findChild<grid::FlexGrid*>();
            QTest::mouseDClick(
                g->viewport(), Qt::LeftButton, {},
                g->visualRect(g->model()->index(g->Model()->ToViewRow(g->FixedRows()), 1)).center());
            ASSERT_TRUE(driver.Done());
            EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
            EXPECT_EQ(RowsOfB(check), quoted("E05"));
        }
    }
}

// A deletion from an older list that B's change refuses leaves the list true at once: the row shows the
// stored record when B changed it, and goes when B deleted it; the other rows stay as they were.
TEST_F(StoredKeys, ARefusedDeletionShowsTheStoredRowOrRemovesTheGoneOne) {
    struct Case {
        const char* what;
        const char* stationB;
        QString message;
        QStringList rows;  // the list's key and type cells after the refusal
    };
    const Case cases[] = {
        {"changed",
         "update T_Shift set F_Type='改后' where F_Name='甲班'",
         testsupport::kChangedNotDeleted,
         {"甲班|改后", "乙班|乙"}},
        {"deleted", "delete from T_Shift where F_Name='甲班'", testsupport::kGoneOnOpen, {"乙班|乙"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.Execute("delete from T_Shift");
        b.Execute("insert into T_Shift(F_Name,F_Type) values('甲班','甲')");
        b.Execute("insert into T_Shift(F_Name,F_Type) values('乙班','乙')");
        list = Open<frmShf>();
        ClickRowNot(Kind(0), QStringLiteral("乙班"));
        b.Execute(c.stationB);
        Delete();
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(GridRows(list->Grid(), 1), c.rows);
        EXPECT_EQ(CountOfB("T_Shift"), static_cast<int>(c.rows.size()));
        list.reset();
    }
}

// The code lists do the same, and the department they keep is named as stored: one stored with a blank at
// its end is in use by the employees that name it trimmed.
TEST_F(StoredKeys, TheDepartmentListKeepsTheStoredNameAndShowsTheStoredRowAfterARefusal) {
    b.Execute("delete from T_Dept");
    b.Execute("insert into T_Dept(F_ID,F_Name) values(1,'尾空格部 ')");
    b.Execute("insert into T_Dept(F_ID,F_Name) values(2,'财务部')");
    b.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','甲','尾空格部')");
    auto items = std::make_unique<frmIList>();
    ASSERT_TRUE(forms::SetMembers(items.get(), {{"IsEditMode", true}, {"TableIndex", C_ITEM_DEPT}}));
    items->show();
    grid::FlexGrid* g = items->Grid();
    auto select = [&](const QString& shown) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, 0) == shown) {
                g->SetRow(r);
                g->SetRowSel(r);
                return;
            }
        ADD_FAILURE() << "no row " << shown.toStdString();
    };
    select(QStringLiteral("尾空格部 "));
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    testsupport::requireChild<QPushButton>(items.get(), "cmdDel")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, ui::LoadResString(35));
    EXPECT_EQ(RowsOfB("select F_ID,F_Name from T_Dept order by F_ID"),
              (QStringList{"1|尾空格部 ", "2|财务部"}));

    select(QStringLiteral("财务部"));
    b.Execute("update T_Dept set F_Name='财务二部' where F_ID=2");
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    testsupport::requireChild<QPushButton>(items.get(), "cmdDel")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, testsupport::kChangedNotDeleted);
    EXPECT_EQ(GridRows(g, 0), (QStringList{"财务二部", "尾空格部 "}));
    b.Execute("delete from T_Dept where F_ID=2");
    select(QStringLiteral("财务二部"));
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    testsupport::requireChild<QPushButton>(items.get(), "cmdDel")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, testsupport::kGoneOnOpen);
    EXPECT_EQ(GridRows(g, 0), QStringList{"尾空格部 "});
}

// A name is put into a message in one step: a "%" in it is never taken for a place of another value.
TEST_F(StoredKeys, MessagesShowANameHoldingPercentSignsVerbatimAndEachFigureOnce) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(9,'在册部')");
    for (const QString& name :
         {QStringLiteral("%1"), QStringLiteral("%2组"), QStringLiteral("a%3"), QStringLiteral("100%")}) {
        SCOPED_TRACE(name.toStdString());
        const QString quoted = QStringLiteral("“") + name + QStringLiteral("”");
        // The ambiguous rotation-code text names the employees' count once, the name twice.
        const QString ambiguous = KeyReferences::AmbiguousShiftText(name, 7);
        EXPECT_EQ(ambiguous.count(quoted), 2) << ambiguous.toStdString();
        EXPECT_EQ(ambiguous.count(QStringLiteral("有7名员工")), 1) << ambiguous.toStdString();
        for (auto kind : {KeyReferences::ShiftKind::Plan, KeyReferences::ShiftKind::RostCode}) {
            const QString taken = KeyReferences::ShiftNameTakenText(kind, name);
            EXPECT_TRUE(taken.startsWith(quoted)) << taken.toStdString();
        }
        const QString gone = KeyReferences::GoneNameText(conn, "T_Dept", "部门", name);
        EXPECT_TRUE(gone.startsWith(QStringLiteral("部门") + quoted)) << gone.toStdString();

        // The failure of a run: their count, then the first 20 employees whose rows it undid by number.
        CalcOutcome out;
        out.Ok = false;
        out.Error = QStringLiteral("磁盘已满");
        for (int i = 25; i > 0; --i)
            out.Undone.push_back({QStringLiteral("E%1").arg(i), name, QString(), QString(), 1});
        QStringList first;
        for (int i = 1; i <= 20; ++i) first << QStringLiteral("E%1 ").arg(i) + name;
        const QString failure = FailureText(out);
        EXPECT_TRUE(failure.contains(QStringLiteral("以下25名员工本次计算的记录已撤销：") +
                                     first.join(QStringLiteral("、")) + QStringLiteral("……另有5名")))
            << failure.toStdString();
        out.LeftOut = {
            {QStringLiteral("E2"), name, QStringLiteral("部门“") + name + QStringLiteral("”不存在")}};
        const QString leftOut = LeftOutText(out);
        EXPECT_TRUE(leftOut.startsWith(
            QStringLiteral("以下1名员工未计算，他们原有的记录保持不变，不是本次计算的结果：\nE2 ") + name))
            << leftOut.toStdString();
        EXPECT_EQ(leftOut.count(quoted), 1);
    }
}
