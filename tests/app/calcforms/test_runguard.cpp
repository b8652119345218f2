// While a calculation runs, its wait window is the only window that takes input: the main window's menus
// open nothing, the maintenance commands refuse, and an editor's save waits until the run has ended.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "CalcFormsTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmKQE.h"
#include "calc/modCalc.h"
#include "grid/FlexGrid.h"
#include "shell/frmBak.h"
#include "shell/frmMBet.h"
#include "shell/frmMain.h"
#include "shell/frmResto.h"
#include "shell/modForms.h"
#include "shell/modSearch.h"
#include "support/Arrows.h"
#include "support/TransactionWatch.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;
using testsupport::UserClick;

namespace calcforms {
namespace {

class RunGuard : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        forms::RegisterAllWindows();
        gUserName = QStringLiteral("管理员");
    }
    void TearDown() override {
        SetCalcStepObserver({});
        for (const char* name : {"frmKQ", "frmCalLi"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        FormTest::TearDown();
    }
    // Clicks the title of the main window's system menu; true when its menu opened (it is closed again).
    static bool SystemMenuOpens(frmMain& main) {
        QMenuBar* bar = main.menuBar();
        QAction* sys = requireChild<QMenu>(&main, "mnuSys")->menuAction();
        UserClick(bar, bar->actionGeometry(sys).center());
        QWidget* popup = QApplication::activePopupWidget();
        if (popup) popup->close();
        return popup != nullptr;
    }
};

TEST_F(RunGuard, NothingElseTouchesTheDatabaseWhileARunHoldsIt) {
    const int kq = KQ("003", "2004-03-01", "上班", {}, "F_Note='旧'");
    frmMain main;
    main.ApplyUserRight();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(SystemMenuOpens(main));  // the click reaches the menu bar when nothing runs

    // An editor open on a daily record, its note changed but not saved.
    auto* editor = new frmKQE;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->ID = kq;
    editor->EmpID = QStringLiteral("003");
    editor->EmpName = QStringLiteral("王五");
    editor->Dept = QStringLiteral("财务部");
    editor->Shift = QStringLiteral("白班");
    editor->KQDate = QStringLiteral("2004-03-01");
    editor->KQType = QStringLiteral("上班");
    editor->Note = QStringLiteral("旧");
    editor->show();
    QPointer<frmKQE> editorAlive(editor);
    auto* note = requireChild<QLineEdit>(editor, "txtNote");
    note->selectAll();
    QTest::keyClicks(note, "late bus");

    auto* dialog = qobject_cast<frmCalLi*>(forms::Instance("frmCalLi", nullptr));
    ASSERT_TRUE(dialog);
    dialog->show();
    requireChild<ui::DateBox>(dialog, "dtDateFr")->setDate(QDate(2004, 3, 1));
    requireChild<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 31));

    int steps = 0;
    const QString backup = QDir(folder->Root()).filePath("run.bak");
    SetCalcStepObserver([&] {
        if (++steps != 1) return;
        ASSERT_TRUE(frmMsg::IsLoaded());
        EXPECT_EQ(QApplication::activeModalWidget(), frmMsg::Load());
        ado::Connection* held = gConn.get();

        EXPECT_FALSE(SystemMenuOpens(main));

        // A search made meanwhile shares the run's wait window and leaves it as the run showed it.
        const QString runText = frmMsg::Load()->lblStatic()->text();
        grid::FlexGrid found;
        int32_t count = 0;
        SearchToGrid(QK_KQ, QStringLiteral("F_EmpID='003'"), &found, count);
        EXPECT_EQ(count, 1);
        ASSERT_TRUE(frmMsg::IsLoaded());
        EXPECT_EQ(frmMsg::Load()->lblStatic()->text(), runText);
        EXPECT_FALSE(requireChild<QPushButton>(frmMsg::Load(), "cmdCancel")->isHidden());
        EXPECT_EQ(QApplication::activeModalWidget(), frmMsg::Load());

        // The save button of the editor opened before the run.
        UserClick(requireChild<QPushButton>(editor, "cmdSaveClose"));
        EXPECT_TRUE(editorAlive && editor->isVisible());

        // Backup, restore and repair, were their dialogs reached, refuse before they close the connection
        // the run is using. The run's wait window is application-modal, so a user never reaches them while
        // the run holds its transaction; the test forces them open, which the harness would otherwise fail.
        testsupport::TransactionWatchPause forcedOpen;
        struct Maint {
            std::function<QDialog*()> make;
            const char* question;
        };
        const Maint dialogs[] = {{[] { return new frmBak; }, "您确定要执行备份？"},
                                 {[] { return new frmResto; }, "您确定要执行恢复？"},
                                 {[] { return new frmMBet; }, "您确定要执行数据修复与压缩？"}};
        for (const Maint& m : dialogs) {
            std::unique_ptr<QDialog> d(m.make());
            SCOPED_TRACE(m.question);
            d->setWindowModality(Qt::ApplicationModal);
            d->show();
            if (auto* path = d->findChild<QLineEdit*>("txtPath")) path->setText(folder->Root());
            if (auto* name = d->findChild<QLineEdit*>("txtFileName")) name->setText(backup);
            boxes.Clear();
            UserClick(requireChild<QPushButton>(d.get(), "cmdOK"));
            EXPECT_EQ(Prompts().join("|"), QString::fromUtf8(m.question) +
                                               "|系统正在计算或处理数据，请等该操作结束后再使用本功能！");
            EXPECT_EQ(gConn.get(), held);
            EXPECT_TRUE(gConn->IsOpen());
            d->close();
        }
        EXPECT_FALSE(QFileInfo::exists(backup));
        // No restore or repair began: none made its folder for its copies.
        EXPECT_EQ(QDir(folder->Path("Data")).entryList({".Pelkam.mdb-*.parts"}, QDir::Dirs | QDir::Hidden),
                  QStringList());
    });
    QTest::keyClick(dialog, Qt::Key_F2);
    ASSERT_GE(steps, 1);
    EXPECT_FALSE(frmMsg::IsLoaded());

    // The save clicked during the run did not happen; the run is over, so now it does.
    EXPECT_EQ(Rows(QStringLiteral("select F_Note from T_KQ where F_ID=%1").arg(kq)), QStringList({"旧"}));
    ASSERT_TRUE(editorAlive);
    UserClick(requireChild<QPushButton>(editor, "cmdSaveClose"));
    EXPECT_EQ(Rows(QStringLiteral("select F_Note from T_KQ where F_ID=%1").arg(kq)),
              QStringList({"late bus"}));
    EXPECT_TRUE(SystemMenuOpens(main));
}

}  // namespace
}  // namespace calcforms
