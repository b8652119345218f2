// The employee picker, driven by its controls against a real employee table.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "RegTest.h"
#include "grid/FlexGrid.h"
#include "shell/frmEmpL.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class EmpPicker : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        frmEmpL::Unload();
        frmEmpL::IsSelected = false;
        frmEmpL::RetEmpID.clear();
        frmEmpL::RetEmpName.clear();
        frmEmpL::RetEmpDept.clear();
        AddEmployee("001", "张三", "生产部", "ZS");
        AddEmployee("002", "张小明", "财务部", "ZXM");
        AddEmployee("013", "李明", "生产部", "LM");
        AddEmployee("100", "王五", "", "WW");
    }
    void TearDown() override {
        frmEmpL::Unload();
        RegTest::TearDown();
    }
    static void Search(QWidget* w, const QString& text, bool fuzzy = false) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        requireChild<QCheckBox>(w, "chkEdit")->setChecked(fuzzy);
        auto* box = requireChild<QLineEdit>(w, "txtEdit");
        box->setText(text);
        box->setFocus();
        regtest::Key(box, Qt::Key_Return);
    }
    static QStringList Ids(QWidget* w) {
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        QStringList ids;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) ids << g->TextMatrix(r, 0);
        return ids;
    }
};

TEST_F(EmpPicker, SearchesByIdNamePinyinAndFuzzyName) {
    struct Case {
        QString text;
        bool fuzzy;
        QStringList ids;
    } cases[] = {
        {"00", false, {"001", "002"}},  // id prefix
        {"张小明", false, {"002"}},     // a whole name
        {"张", false, {}},              // a name matches only as a whole
        {"zx", false, {"002"}},         // initials, any case
        {"明", true, {"002", "013"}},   // a name part anywhere with fuzzy matching
        {"x'; drop", false, {}},        // a quote is only text
        // Blanks typed at the ends are none of the key, a full-width or no-break one neither.
        {"001\u3000", false, {"001"}},
        {"\u00a0张小明 ", false, {"002"}},
        {"\u3000zx", false, {"002"}},
    };
    testsupport::ModalDriver driver([&](QWidget* w) {
        for (const Case& c : cases) {
            Search(w, c.text, c.fuzzy);
            QStringList ids = Ids(w);
            ids.sort();
            EXPECT_EQ(ids, c.ids) << c.text.toStdString();
            EXPECT_EQ(requireChild<QPushButton>(w, "Command1_0")->isEnabled(), !c.ids.isEmpty())
                << c.text.toStdString();
        }
        requireChild<QPushButton>(w, "Command1_1")->click();
    });
    EXPECT_FALSE(frmEmpL::Pick());
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Rows("select count(*) from T_Emp"), QStringList{"4"});
}

TEST_F(EmpPicker, AcceptReturnAndReopenKeepTheirState) {
    // Accept the second row with Enter in the grid.
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* ok = requireChild<QPushButton>(w, "Command1_0");
        ok->click();  // disabled before a search: nothing happens
        EXPECT_TRUE(w->isVisible());
        Search(w, "张", true);
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        EXPECT_EQ(QApplication::focusWidget(), g);
        g->SetRow(2);
        regtest::Key(g, Qt::Key_Return);
    });
    ASSERT_TRUE(frmEmpL::Pick());
    EXPECT_EQ(frmEmpL::RetEmpID, "002");
    EXPECT_EQ(frmEmpL::RetEmpName, "张小明");
    EXPECT_EQ(frmEmpL::RetEmpDept, "财务部");

    // Reopened: the same text and rows; Esc leaves without a choice and keeps the old result.
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtEdit")->text(), "张");
        EXPECT_EQ(Ids(w), (QStringList{"001", "002"}));
        regtest::Key(requireChild<QLineEdit>(w, "txtEdit"), Qt::Key_Escape);
    });
    EXPECT_FALSE(frmEmpL::Pick());
    EXPECT_EQ(frmEmpL::RetEmpID, "002");

    // A search that finds nothing: header only, OK disabled, focus stays in the box.
    driver.Then([&](QWidget* w) {
        Search(w, "赵", true);
        EXPECT_TRUE(Ids(w).isEmpty());
        EXPECT_FALSE(requireChild<QPushButton>(w, "Command1_0")->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), requireChild<QLineEdit>(w, "txtEdit"));
        w->close();  // the close box unloads it
    });
    EXPECT_FALSE(frmEmpL::Pick());
    EXPECT_EQ(frmEmpL::RetEmpID, "002");

    driver.Then([&](QWidget* w) {
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtEdit")->text(), "");
        EXPECT_TRUE(Ids(w).isEmpty());
        regtest::Key(requireChild<QLineEdit>(w, "txtEdit"), Qt::Key_Escape);
    });
    EXPECT_FALSE(frmEmpL::Pick());
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
}

// A search that fails offers nobody and says why.
TEST_F(EmpPicker, DoubleClickAcceptsAndAFailingSearchIsToldAndOffersNobody) {
    testsupport::ModalDriver driver([&](QWidget* w) {
        Search(w, "013");
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        emit g->DblClick();
    });
    ASSERT_TRUE(frmEmpL::Pick());
    EXPECT_EQ(frmEmpL::RetEmpName, "李明");

    gConn->Close();
    driver.Then([&](QWidget* w) {
        Search(w, "张");
        EXPECT_TRUE(Ids(w).isEmpty());
        requireChild<QPushButton>(w, "Command1_1")->click();
    });
    EXPECT_FALSE(frmEmpL::Pick());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "数据库连接已关闭，不能执行此操作。");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
}

}  // namespace

namespace {

// A number stored with a tab inside or blanks at its ends is shown as the cell can show it, and returned as
// stored, so the caller finds the employee.
TEST_F(EmpPicker, ReturnsTheNumberAsStored) {
    const QString ids[] = {QStringLiteral("07\t1"), QStringLiteral("08 "), QStringLiteral("09\r\n2")};
    for (const QString& id : ids) AddEmployee(id, QStringLiteral("员工") + id.left(2), "生产部", "YG");
    for (const QString& id : ids) {
        testsupport::ModalDriver driver([&](QWidget* w) {
            Search(w, id.left(2));
            auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
            ASSERT_EQ(g->Rows(), g->FixedRows() + 1) << id.toStdString();
            regtest::Key(g, Qt::Key_Return);
        });
        ASSERT_TRUE(frmEmpL::Pick()) << id.toStdString();
        EXPECT_EQ(frmEmpL::RetEmpID, id);
        EXPECT_EQ(frmEmpL::RetEmpName, QStringLiteral("员工") + id.left(2));
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    }
}

}  // namespace
