// Two workstations on one register: the program's connection is workstation A, a second connection to the
// same file is workstation B. The terminal editor shows the stored terminal, and neither a save nor a
// deletion from an older list lands on another terminal or undoes B's change.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "TermTest.h"
#include "grid/FlexGrid.h"
#include "support/ModalDriver.h"
#include "support/StoredTexts.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"
#include "terminals/frmKQJE.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

using testsupport::kChangedNotDeleted;
using testsupport::kChangedOnSave;
using testsupport::kGoneOnOpen;
using testsupport::kGoneOnSave;
using testsupport::requireChild;

namespace {

class TwoStations : public TermTest {
protected:
    void SetUp() override {
        TermTest::SetUp();
        b.Open(folder.DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        list.reset();
        b.Close();
        TermTest::TearDown();
    }
    void OpenList() {
        list = std::make_unique<frmKQJ>();
        list->resize(900, 520);
        list->show();
        grid = requireChild<grid::FlexGrid>(list.get(), QStringLiteral("msfGrid"));
    }
    void SelectRow(const QString& name) {
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 1) == name) {
                grid->SetRow(r);
                grid->SetRowSel(r);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QStringList GridRow(const QString& name) {
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 1) == name) {
                QStringList cells;
                for (int c = 0; c < grid->Cols(); ++c) cells << grid->TextMatrix(r, c);
                return cells;
            }
        return {};
    }
    // Ctrl+E on the selected row; `act` works the editor and must close it.
    void Modify(const std::function<void(frmKQJE*)>& act) {
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* e = qobject_cast<frmKQJE*>(w);
            ASSERT_NE(e, nullptr) << w->metaObject()->className();
            act(e);
        });
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    }
    // B's view of the register, read on its own connection.
    QStringList RegisterOfB() {
        ado::Recordset rs;
        rs.Open(
            QStringLiteral("select F_Name,F_Address,F_State,F_Comm,F_CommSpeed from T_KQJ order by F_Name"),
            b);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Field(i).toString();
            out << cells.join('|');
        }
        return out;
    }
    static QLineEdit* Box(QWidget* e, const char* name) { return requireChild<QLineEdit>(e, name); }
    static QComboBox* Combo(QWidget* e, const char* name) { return requireChild<QComboBox>(e, name); }
    static void Click(QWidget* e, const char* name) {
        QTest::mouseClick(requireChild<QPushButton>(e, name), Qt::LeftButton);
    }
    // After a save that should have closed the editor: closes it without saving when it did not.
    void CloseIfOpen(QWidget* e) {
        if (!e->isVisible()) return;
        ADD_FAILURE() << "the editor stayed open: " << Prompts().join('\n').toStdString();
        boxes.Answer(ui::vbNo);
        Click(e, "cmdClose");
    }

    ado::Connection b;
    std::unique_ptr<frmKQJ> list;
    grid::FlexGrid* grid = nullptr;
};

}  // namespace

// A list loaded before B moved the terminal to another address and port: the editor opened now shows
// B's values, a rename keeps them, and the list's row shows what was saved.
TEST_F(TwoStations, TheEditorShowsTheStoredTerminalAndItsSaveKeepsBsChange) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    b.Execute("update T_KQJ set F_State='在用'");
    OpenList();
    b.Execute("update T_KQJ set F_Address='6',F_Comm=2,F_CommSpeed=1 where F_Name='后门'");
    SelectRow(QStringLiteral("后门"));
    Modify([&](frmKQJE* e) {
        EXPECT_EQ(Box(e, "txtAddress")->text(), "6");
        EXPECT_EQ(Combo(e, "cboCom")->currentText(), "Com3");
        EXPECT_EQ(Combo(e, "cboRate")->currentText(), "19200bps");
        Box(e, "txtName")->setText(QStringLiteral("北门"));
        Click(e, "cmdSaveClose");
        CloseIfOpen(e);
    });
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join('\n').toStdString();
    EXPECT_EQ(RegisterOfB(), QStringList{"北门|6|在用|2|1"});
    EXPECT_EQ(GridRow(QStringLiteral("北门")),
              (QStringList{"6", "北门", "未知", "Com3", "19200bps", "", "2", "1"}));
}

// Editors opened before B's change: whatever B did, A's save writes nothing, says why, and the terminal
// B put at the old address keeps its name, port and speed.
TEST_F(TwoStations, AStaleSaveWritesNothingAndNeverLandsOnTheTerminalAtTheOldAddress) {
    struct Case {
        const char* what;
        std::vector<const char*> stationB;
        const char* address;  // typed by A with the new name
        QString message;
        QStringList after;
    } cases[] = {
        {"moved, another terminal at its address",
         {"update T_KQJ set F_Address='7' where F_Name='后门'",
          "insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('新门','5',3,2)"},
         "5",
         kChangedOnSave,
         {"后门|7||0|0", "新门|5||3|2"}},
        {"moved, another terminal at its address, A moves it too",
         {"update T_KQJ set F_Address='7' where F_Name='后门'",
          "insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('新门','5',3,2)"},
         "6",
         kChangedOnSave,
         {"后门|7||0|0", "新门|5||3|2"}},
        {"deleted, another terminal at its address",
         {"delete from T_KQJ where F_Name='后门'",
          "insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('新门','5',3,2)"},
         "6",
         kGoneOnSave,
         {"新门|5||3|2"}},
        {"deleted, its name given to a terminal elsewhere",
         {"delete from T_KQJ where F_Name='后门'",
          "insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('后门','9',0,0)"},
         "5",
         kChangedOnSave,
         {"后门|9||0|0"}},
        {"its port changed by a collection",
         {"update T_KQJ set F_Comm=1,F_CommSpeed=3 where F_Address='5'"},
         "5",
         kChangedOnSave,
         {"后门|5||1|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Db().Execute("delete from T_KQJ");
        Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
        OpenList();
        SelectRow(QStringLiteral("后门"));
        boxes.Clear();
        Modify([&](frmKQJE* e) {
            for (const char* sql : c.stationB) b.Execute(QString::fromUtf8(sql));
            Box(e, "txtName")->setText(QStringLiteral("北门"));
            Box(e, "txtAddress")->setText(QString::fromLatin1(c.address));
            boxes.Answer(ui::vbNo);  // no reload
            Click(e, "cmdSaveClose");
            EXPECT_EQ(Prompts(), QStringList{c.message});
            EXPECT_EQ(boxes.Calls().empty() ? QString() : boxes.Last().title, ui::LoadResString(4));
            ASSERT_TRUE(e->isVisible());
            EXPECT_EQ(Box(e, "txtName")->text(), "北门");  // the typed name stays to be seen
            boxes.Answer(ui::vbNo);                        // close without saving
            Click(e, "cmdClose");
        });
        EXPECT_EQ(RegisterOfB(), c.after);
        EXPECT_EQ(GridRow(QStringLiteral("后门")).value(0), "5");  // the list's row as it was
        list.reset();
    }
}

// The reload the refusal offers shows B's terminal; the rename typed again keeps B's address and port.
TEST_F(TwoStations, AfterTheRefusalTheReloadedTerminalTakesTheRenameAgain) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    OpenList();
    SelectRow(QStringLiteral("后门"));
    Modify([&](frmKQJE* e) {
        b.Execute("update T_KQJ set F_Address='7',F_Comm=1 where F_Name='后门'");
        Box(e, "txtName")->setText(QStringLiteral("北门"));
        boxes.Answer(ui::vbYes);  // read it again
        Click(e, "cmdSaveClose");
        EXPECT_EQ(Prompts(), QStringList{kChangedOnSave});
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(Box(e, "txtName")->text(), "后门");
        EXPECT_EQ(Box(e, "txtAddress")->text(), "7");
        EXPECT_EQ(Combo(e, "cboCom")->currentText(), "Com2");
        EXPECT_FALSE(e->Dirty());
        Box(e, "txtName")->setText(QStringLiteral("北门"));
        Click(e, "cmdSaveClose");
        EXPECT_EQ(boxes.Count(), 1);
        CloseIfOpen(e);
    });
    EXPECT_EQ(RegisterOfB(), QStringList{"北门|7||1|0"});
    EXPECT_EQ(GridRow(QStringLiteral("北门")).mid(0, 4), (QStringList{"7", "北门", "未知", "Com2"}));
}

// A terminal B deleted: no editor opens, the user is told.
TEST_F(TwoStations, ATerminalDeletedMeanwhileOpensNoEditor) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    OpenList();
    b.Execute("delete from T_KQJ where F_Name='后门'");
    SelectRow(QStringLiteral("后门"));
    testsupport::ModalDriver driver([](QWidget* w) { w->close(); }, 3000);
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(driver.Handled(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, kGoneOnOpen);
    EXPECT_TRUE(RegisterOfB().isEmpty());
}

// A deletion from a list loaded before B's change deletes nothing but the terminal its row shows.
TEST_F(TwoStations, AStaleDeletionDeletesNothing) {
    struct Case {
        const char* what;
        std::vector<const char*> stationB;
        QString message;
        QStringList after;
    } cases[] = {
        {"its name given to a terminal elsewhere",
         {"delete from T_KQJ where F_Name='后门'",
          "insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('后门','9',2,2)"},
         kChangedNotDeleted,
         {"后门|9||2|2", "前门|1||0|0"}},
        {"moved to another address",
         {"update T_KQJ set F_Address='8' where F_Name='后门'"},
         kChangedNotDeleted,
         {"后门|8||0|0", "前门|1||0|0"}},
        {"deleted", {"delete from T_KQJ where F_Name='后门'"}, kGoneOnOpen, {"前门|1||0|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Db().Execute("delete from T_KQJ");
        Register(QStringLiteral("1"), QStringLiteral("前门"), 0, 0);
        Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
        OpenList();
        for (const char* sql : c.stationB) b.Execute(QString::fromUtf8(sql));
        SelectRow(QStringLiteral("后门"));
        boxes.Clear();
        boxes.Answer(ui::vbYes);  // delete?
        QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(RegisterOfB(), c.after);
        // The list shows at once what is stored: the changed terminal as it stands now, the gone one not at
        // all.
        const QStringList row = GridRow(QStringLiteral("后门"));
        if (c.after.size() == 1) {
            EXPECT_TRUE(row.isEmpty());
        } else {
            ASSERT_FALSE(row.isEmpty());
            EXPECT_EQ(row.value(0), c.after.front().section('|', 1, 1));
        }
        EXPECT_FALSE(GridRow(QStringLiteral("前门")).isEmpty());
        list.reset();
    }
    // A row that still stands as shown is deleted.
    Db().Execute("delete from T_KQJ");
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    OpenList();
    b.Execute("update T_KQJ set F_Comm=3");  // a port the row need not show
    SelectRow(QStringLiteral("后门"));
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(RegisterOfB().isEmpty());
    EXPECT_TRUE(GridRow(QStringLiteral("后门")).isEmpty());
}
