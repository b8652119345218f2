/*
 * Tests the holiday list window and its add/modify editor by driving them as a user would, through
 * keys, toolbar actions, the pop-up menu and the mouse, against each test's own database. Every
 * test then compares the table, read on the program's connection, with the grid's rows.
 * HolidayList seeds rows, opens the list and runs code on the modal editor through a ModalDriver.
 * Open must run before Key, Shown or Toolbar, because it sets grid. Message boxes are recorded and
 * answered from the answers queued beforehand, so each test queues its answers before the action
 * that asks.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "ListTest.h"
#include "reference/ReferenceWindows.h"
#include "reference/frmHol.h"
#include "reference/frmHolE.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

class HolidayList : public ListTest {
protected:
    // The list is destroyed before ListTest::TearDown calls EndProgram, so the window goes while
    // the program's globals still point at this test's folder and database.
    void TearDown() override {
        list.reset();
        ListTest::TearDown();
    }

    // The values are pasted into the SQL text as given: the id bare, the name and the two dates
    // inside single quotes.
    void Seed(int id, const QString& name, const QString& from, const QString& to) {
        conn.Execute(
            QStringLiteral("insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values(%1,'%2','%3','%4')")
                .arg(id)
                .arg(name, from, to));
    }
    // Empties the table first, so a loop can call it on every pass; row i gets id i, name 假期i and
    // start date "2024-01-0" plus i, so i=3 gives 2024-01-03.
    void SeedFive() {
        conn.Execute("delete from T_Holiday");
        for (int i = 1; i <= 5; ++i)
            Seed(i, QStringLiteral("假期%1").arg(i), "2024-01-0" + QString::number(i), "2024-02-01");
    }

    // Assigning a new frmHol destroys any list already open, so a test can reset and reopen the
    // list to load rows seeded since.
    void Open() {
        list = std::make_unique<frmHol>();
        list->resize(900, 520);
        list->show();
        grid = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
    }

    // Runs `act` on the editor that `trigger` opens; `act` must leave it closed.
    void WithEditor(const std::function<void()>& trigger, const std::function<void(frmHolE*)>& act) {
        // ASSERT_NE inside the lambda returns only from the lambda, so a modal window of another
        // class is reported and act is skipped for it.
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* editor = qobject_cast<frmHolE*>(w);
            ASSERT_NE(editor, nullptr) << w->metaObject()->className();
            act(editor);
        });
        trigger();
        // Checked after trigger returns, which is when the modal editor has closed: the driver
        // must report itself done and carry no failure text.
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    }
    // QTest::keyClick takes a Qt::Key, while callers pass plain key values.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(grid, static_cast<Qt::Key>(key), mods);
    }

    static QLineEdit* Name(QWidget* e) { return requireChild<QLineEdit>(e, "txtName"); }
    static ui::DateBox* From(QWidget* e) { return requireChild<ui::DateBox>(e, "dtDateFr"); }
    static ui::DateBox* To(QWidget* e) { return requireChild<ui::DateBox>(e, "dtDateTo"); }
    // click() emits the button's signal as a user click would, without focus or mouse events.
    static void Click(QWidget* e, const char* name) { requireChild<QPushButton>(e, name)->click(); }
    static void Fill(QWidget* e, const QString& name, QDate from, QDate to) {
        Name(e)->setText(name);
        From(e)->setDate(from);
        To(e)->setDate(to);
    }
    // Both give rows of the form "id|name|from|to", the table ordered by F_ID and the grid from
    // its first four columns, so tests can compare them directly.
    QStringList Table() { return Rows("select F_ID,F_Name,F_DateFr,F_DateTo from T_Holiday order by F_ID"); }
    QStringList Shown() { return GridRows(grid, 4); }
    // Toolbar buttons and menu entries are QActions found by object name; trigger() runs the
    // action's command.
    void Toolbar(const char* key) { requireChild<QAction>(list.get(), key)->trigger(); }

    std::unique_ptr<frmHol> list;
    grid::FlexGrid* grid = nullptr;
};

}  // namespace

TEST_F(HolidayList, LoadsEveryRowInIdOrderUnderItsHeader) {
    Open();
    EXPECT_EQ(list->windowTitle(), "全年假期管理");
    // One row means the header row alone, on an empty table.
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->Cols(), 5);
    EXPECT_EQ(grid->TextMatrix(0, 1).trimmed(), "假期名称");
    EXPECT_EQ(grid->RowHeightMin(), 300);
    // The last column takes the rest of the grid's width.
    int sum = 0;
    // Adds the widths of all five columns; the total must come within 15 of the grid's width less
    // 10.
    for (int c = 0; c < 5; ++c) sum += grid->ColWidth(c);
    EXPECT_NEAR(sum, grid->Width() - 10, 15);
    // Closed so that the Open below loads the rows seeded after this point.
    list.reset();

    // Seeded out of id order, so the expected order of the grid shows that loading sorts by F_ID.
    Seed(3, "国庆节", "2024-10-01", "2024-10-07");
    Seed(1, "元旦", "2024-01-01", "2024-01-01");
    Seed(2, "春节", "2024-02-10", "2024-02-17");
    Open();
    EXPECT_EQ(Shown(), (QStringList{"1|元旦|2024-01-01|2024-01-01", "2|春节|2024-02-10|2024-02-17",
                                    "3|国庆节|2024-10-01|2024-10-07"}));
    EXPECT_TRUE(list->HasRecord());
    // Holidays have no search and do not count their rows.
    EXPECT_FALSE(requireChild<QAction>(list.get(), "BTN_FIND")->isVisible());
    EXPECT_FALSE(requireChild<QAction>(list.get(), "mnuEditLook")->isVisible());
    EXPECT_FALSE(requireChild<QLabel>(list.get(), "lblCount")->isVisible());
    for (const char* key :
         {"BTN_ADD", "BTN_EDIT", "BTN_DEL", "BTN_PRINT", "BTN_PREVIEW", "BTN_EXCEL", "BTN_CLOSE"})
        EXPECT_TRUE(requireChild<QAction>(list.get(), key)->isVisible()) << key;
}

TEST_F(HolidayList, AddingToAnEmptyTableGivesIdOne) {
    Open();
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   EXPECT_EQ(e->windowTitle(), "假期--添加");
                   EXPECT_TRUE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   EXPECT_TRUE(Name(e)->text().isEmpty());
                   EXPECT_FALSE(e->Dirty());
                   // The blanks around the name are typed but not stored: the table at the end
                   // holds "国庆节".
                   Fill(e, "  国庆节 ", QDate(2024, 10, 1), QDate(2024, 10, 7));
                   EXPECT_TRUE(e->Dirty());
                   // Enter moves on as Tab would; a text box selects its whole text when it gets the focus.
                   QApplication::setActiveWindow(e);
                   Name(e)->setFocus();
                   QTest::keyClick(Name(e), Qt::Key_Return);
                   EXPECT_TRUE(From(e)->hasFocus());
                   EXPECT_TRUE(e->isVisible());
                   Name(e)->setFocus();
                   // Polled for up to 2000 ms, because the selection may come after setFocus
                   // returns, through the event loop.
                   EXPECT_TRUE(QTest::qWaitFor([&] { return Name(e)->selectedText() == "  国庆节 "; }, 2000));
                   Click(e, "cmdSaveClose");
               });
    EXPECT_EQ(Table(), QStringList{"1|国庆节|2024-10-01|2024-10-07"});
    EXPECT_EQ(Shown(), QStringList{"1|国庆节|2024-10-01|2024-10-07"});
    EXPECT_EQ(boxes.Count(), 0);
    // Once the editor has closed, the list holds no editor any more.
    EXPECT_EQ(list->eFRMEDIT(), nullptr);
}

TEST_F(HolidayList, SaveAndNewClearsOnlyTheNameAndAppendsEachSavedRow) {
    // With id 7 the largest, the rows added get 8 and 9: a new id is one more than the largest in
    // the table.
    Seed(7, "已有", "2023-05-01", "2023-05-03");
    Open();
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   Fill(e, "元旦", QDate(2024, 1, 1), QDate(2024, 1, 3));
                   // F3 in the editor saves and starts a new record: the name is cleared, both
                   // dates stay for the next holiday and the editor counts as unchanged.
                   QTest::keyClick(Name(e), Qt::Key_F3);
                   EXPECT_TRUE(Name(e)->text().isEmpty());
                   EXPECT_EQ(From(e)->date(), QDate(2024, 1, 1));
                   EXPECT_EQ(To(e)->date(), QDate(2024, 1, 3));
                   EXPECT_FALSE(e->Dirty());
                   Name(e)->setText("春节");
                   Click(e, "cmdSaveNew");
                   EXPECT_FALSE(e->Dirty());
                   // Nothing typed since the last save: Esc closes without a question.
                   QTest::keyClick(Name(e), Qt::Key_Escape);
               });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Table(), (QStringList{"7|已有|2023-05-01|2023-05-03", "8|元旦|2024-01-01|2024-01-03",
                                    "9|春节|2024-01-01|2024-01-03"}));
    EXPECT_EQ(Shown(), Table());
}

TEST_F(HolidayList, ModifyRewritesTheCurrentRowInPlace) {
    Seed(1, "元旦", "2024-01-01", "2024-01-01");
    Seed(2, "春节", "2024-02-10", "2024-02-17");
    Seed(3, "国庆节", "2024-10-01", "2024-10-07");
    Open();
    // Row 0 is the header, so grid row 2 holds id 2, 春节.
    grid->SetRow(2);
    // Ctrl+Shift+E opens the editor for modifying as well as Ctrl+E.
    WithEditor([&] { Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); },
               [&](frmHolE* e) {
                   EXPECT_EQ(e->windowTitle(), "假期--修改");
                   EXPECT_FALSE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   EXPECT_EQ(e->mIN_ID, 2);
                   EXPECT_EQ(Name(e)->text(), "春节");
                   EXPECT_EQ(From(e)->date(), QDate(2024, 2, 10));
                   EXPECT_EQ(To(e)->date(), QDate(2024, 2, 17));
                   EXPECT_FALSE(e->Dirty());
                   Name(e)->setText("春节假期");
                   To(e)->setDate(QDate(2024, 2, 18));
                   QTest::keyClick(Name(e), Qt::Key_F3);  // no save-and-new while modifying
                   EXPECT_TRUE(e->isVisible());
                   // The F3 above wrote nothing: the stored row still has the old name and end
                   // date.
                   EXPECT_EQ(Table()[1], "2|春节|2024-02-10|2024-02-17");
                   QTest::keyClick(Name(e), Qt::Key_F2);
               });
    EXPECT_EQ(Table()[1], "2|春节假期|2024-02-10|2024-02-18");
    EXPECT_EQ(Shown(), Table());
    // The current row stays on the modified record after the save.
    EXPECT_EQ(grid->Row(), 2);

    // A double-click modifies the row under the mouse.
    const QRect cell = grid->visualRect(grid->model()->index(grid->Model()->ToViewRow(3), 1));
    WithEditor([&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center()); },
               [&](frmHolE* e) {
                   EXPECT_EQ(Name(e)->text(), "国庆节");
                   Click(e, "cmdClose");
               });
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(HolidayList, AnUnchangedEditorWritesNothingAndRaisesNoEvent) {
    Seed(1, "元旦", "2024-01-01", "2024-01-01");
    Open();
    // Changed behind the list's back: an editor that writes would put the old name back.
    conn.Execute("update T_Holiday set F_Name='改过' where F_ID=1");
    for (const char* button : {"cmdSaveClose", "cmdClose"}) {
        // Starts at -1 so a pass whose editor never opened fails the check below.
        int events = -1;
        WithEditor([&] { Key(Qt::Key_E, Qt::ControlModifier); },
                   [&](frmHolE* e) {
                       QSignalSpy spy(e, &EditorForm::EForEdit);
                       Click(e, button);
                       events = spy.count();
                   });
        EXPECT_EQ(events, 0) << button;
    }
    // An add editor saved with nothing typed also writes no row.
    WithEditor([&] { Key(Qt::Key_F3); }, [&](frmHolE* e) { QTest::keyClick(Name(e), Qt::Key_F2); });
    EXPECT_EQ(Table(), QStringList{"1|改过|2024-01-01|2024-01-01"});
    // The grid still shows the old name, since nothing reloaded the list.
    EXPECT_EQ(Shown(), QStringList{"1|元旦|2024-01-01|2024-01-01"});
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(HolidayList, EscOnAChangedEditorAsksFirst) {
    Open();
    // No: closes without saving.
    boxes.Answer(ui::vbNo);
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   Name(e)->setText("劳动节");
                   QTest::keyClick(Name(e), Qt::Key_Escape);
               });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
    EXPECT_EQ(boxes.Last().buttons, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(boxes.Last().title, "假期--添加");
    EXPECT_TRUE(Table().isEmpty());

    // Yes with a name of blanks: the save is refused and the editor stays; then No closes it.
    boxes.Clear();
    // Three answers, used in order: Yes to the save question, OK to the notice about the empty
    // name, No to the question that cmdClose asks.
    boxes.Answer(ui::vbYes);
    boxes.Answer(ui::vbOK);
    boxes.Answer(ui::vbNo);
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   Name(e)->setText("   ");
                   QTest::keyClick(Name(e), Qt::Key_Escape);
                   EXPECT_TRUE(e->isVisible());
                   ASSERT_EQ(boxes.Count(), 2);
                   EXPECT_EQ(boxes.Calls()[1].prompt, "假期名称:不能为空，请输入！");
                   EXPECT_EQ(boxes.Calls()[1].buttons, ui::vbInformation);
                   EXPECT_EQ(boxes.Calls()[1].title, "系统提示");
                   Click(e, "cmdClose");
               });
    // The third box is the question cmdClose asked on the still-changed editor.
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_TRUE(Table().isEmpty());

    // Yes: saves, then closes.
    boxes.Clear();
    // One answer: cmdClose on a changed editor asks once, and Yes saves before closing.
    boxes.Answer(ui::vbYes);
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   Fill(e, "劳动节", QDate(2024, 5, 1), QDate(2024, 5, 5));
                   Click(e, "cmdClose");
               });
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Table(), QStringList{"1|劳动节|2024-05-01|2024-05-05"});
    EXPECT_EQ(Shown(), Table());
}

TEST_F(HolidayList, NamesTakeTheColumnWidthAndAReversedRangeIsRefused) {
    Open();
    // The name holds both quote characters, so the stored row shows they are written as typed.
    const QString longName = "O'Brien \"Spring\" holiday of many words";
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmHolE* e) {
                   QApplication::setActiveWindow(e);
                   Name(e)->setFocus();
                   // Typed key by key; the box keeps only the first 20 characters.
                   QTest::keyClicks(Name(e), longName);
                   EXPECT_EQ(Name(e)->text(), longName.left(20));
                   From(e)->setDate(QDate(2024, 3, 5));
                   // An end date before the start date: the save below is refused and the focus
                   // goes to the end date.
                   To(e)->setDate(QDate(2024, 3, 1));
                   QTest::keyClick(Name(e), Qt::Key_F2);
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "结束日期不能早于开始日期，请重新输入！");
                   EXPECT_EQ(boxes.Last().title, "系统提示");
                   EXPECT_TRUE(e->isVisible());
                   EXPECT_TRUE(To(e)->hasFocus());
                   EXPECT_TRUE(Table().isEmpty());
                   // One day is a range.
                   To(e)->setDate(QDate(2024, 3, 5));
                   QTest::keyClick(Name(e), Qt::Key_F2);
               });
    EXPECT_EQ(boxes.Count(), 1);
    // The name is stored cut to 20 characters, and a range of a single day is accepted.
    EXPECT_EQ(Table(), QStringList{"1|" + longName.left(20) + "|2024-03-05|2024-03-05"});
    EXPECT_EQ(Shown(), Table());
}

TEST_F(HolidayList, AFailedSaveTellsWhyAndKeepsTheEditorOpen) {
    Seed(1, "元旦", "2024-01-01", "2024-01-01");
    Open();
    WithEditor(
        [&] { Key(Qt::Key_E, Qt::ControlModifier); },
        [&](frmHolE* e) {
            conn.Execute("delete from T_Holiday");  // by another workstation, while the editor is open
            Name(e)->setText("新元旦");
            Click(e, "cmdSaveClose");
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(Name(e)->text(), "新元旦");
            Click(e, "cmdClose");  // asks; the recorder answers with the default button (Yes): fails again
            EXPECT_TRUE(e->isVisible());
            boxes.Answer(ui::vbNo);
            Click(e, "cmdClose");
        });
    // Only the first box is checked; the closes below may raise more boxes.
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Calls()[0].prompt, "该记录已被删除，您的修改没有保存。请刷新。");
    EXPECT_EQ(boxes.Calls()[0].buttons, ui::vbExclamation);
    EXPECT_EQ(boxes.Calls()[0].title, "保存提示");
    EXPECT_TRUE(Table().isEmpty());
    // A failed save leaves the grid as it was, still showing the deleted row.
    EXPECT_EQ(Shown(), QStringList{"1|元旦|2024-01-01|2024-01-01"});

    // Opened only now: no editor, and the user is told why.
    boxes.Clear();
    // Any modal window that opens is closed at once; the driver waits up to 3000 ms, and a count
    // of zero means no editor was shown.
    testsupport::ModalDriver driver([](QWidget* w) { w->close(); }, 3000);
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(driver.Handled(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该记录已被删除，请刷新。");
    EXPECT_TRUE(Table().isEmpty());
}

TEST_F(HolidayList, DeletesTheSelectedRowsWhicheverWayTheSelectionWasMade) {
    struct Case {
        int row, rowSel;
        QStringList left;
    };
    // Row and RowSel are the two ends of the selection, in either order; {2,4} deletes ids 2, 3
    // and 4 and leaves 1 and 5, and {5,1} deletes all five.
    const Case cases[] = {
        {2, 2, {"1", "3", "4", "5"}},
        {2, 4, {"1", "5"}},
        {4, 2, {"1", "5"}},  // dragged upwards
        {5, 1, {}},
    };
    for (const Case& c : cases) {
        // Each case begins from the same five rows and a freshly loaded list.
        SeedFive();
        Open();
        grid->SetRow(c.row);
        grid->SetRowSel(c.rowSel);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
        EXPECT_EQ(boxes.Last().buttons, ui::vbYesNo | ui::vbQuestion);
        EXPECT_EQ(boxes.Last().title, "删除提示");
        EXPECT_EQ(Rows("select F_ID from T_Holiday order by F_ID"), c.left) << c.row << "-" << c.rowSel;
        EXPECT_EQ(GridRows(grid, 1), c.left) << c.row << "-" << c.rowSel;
    }

    // No keeps everything; an empty list asks nothing.
    SeedFive();
    Open();
    boxes.Clear();
    boxes.Answer(ui::vbNo);
    Toolbar("BTN_DEL");
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Table().size(), 5);
    // Six grid rows: the header and the five records.
    EXPECT_EQ(grid->Rows(), 6);
    conn.Execute("delete from T_Holiday");
    // Reloaded on an empty table, so the deletion key and the modify action below find no row and
    // show nothing.
    list->LoadList();
    boxes.Clear();
    Key(Qt::Key_D, Qt::ControlModifier);
    Toolbar("BTN_EDIT");  // nothing to modify: no editor opens
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(HolidayList, AFailedDeletionIsToldAndTheWalkGoesOn) {
    SeedFive();
    Open();
    // Id 3 goes behind the list's back, so the walk over rows 2 to 4 deletes 2 and 4 and reports 3
    // as already gone.
    conn.Execute("delete from T_Holiday where F_ID=3");
    grid->SetRow(2);
    grid->SetRowSel(4);
    boxes.Answer(ui::vbYes);
    Key(Qt::Key_D, Qt::ControlModifier);
    // Two boxes: the confirmation answered Yes, then the report of what was and was not deleted.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, "已删除 2 条记录。\r\n\r\n1 条记录在此之前已被删除：3 假期3。");
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(boxes.Last().title, "删除提示");
    EXPECT_EQ(Rows("select F_ID from T_Holiday order by F_ID"), (QStringList{"1", "5"}));
    // The row of the holiday that was gone leaves the list at once, as the deleted ones do.
    EXPECT_EQ(GridRows(grid, 1), (QStringList{"1", "5"}));
}

TEST_F(HolidayList, ToolbarPopupMenuAndRefresh) {
    Open();
    WithEditor([&] { Toolbar("BTN_ADD"); },
               [&](frmHolE* e) {
                   Fill(e, "中秋节", QDate(2024, 9, 15), QDate(2024, 9, 17));
                   Click(e, "cmdSaveClose");
               });
    EXPECT_EQ(Shown(), QStringList{"1|中秋节|2024-09-15|2024-09-17"});

    // Releasing the right button over the grid pops the edit menu up.
    auto* menu = requireChild<QMenu>(list.get(), "mnuEdit");
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, QPoint(20, 40));
    EXPECT_TRUE(menu->isVisible());
    QStringList items;
    // Hidden actions are left out, so the list holds what the user sees, with "-" for each
    // separator.
    for (QAction* a : menu->actions())
        if (a->isVisible()) items << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(items, (QStringList{"增加(&A)\tF3", "修改(&E)\tCtrl+E", "删除(&D)\tCtrl+D", "-", "打印(&P)"}));
    menu->hide();
    WithEditor([&] { requireChild<QAction>(list.get(), "mnuEditMod")->trigger(); },
               [&](frmHolE* e) {
                   EXPECT_EQ(Name(e)->text(), "中秋节");
                   Click(e, "cmdClose");
               });

    // Refresh asks first; No keeps the grid as it is.
    Seed(2, "端午节", "2024-06-10", "2024-06-10");
    boxes.Answer(ui::vbNo);
    Toolbar("BTN_REFRESH");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "您真的想显示所有记录吗？");
    EXPECT_EQ(boxes.Last().buttons, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(boxes.Last().title, "刷新提示");
    // Two grid rows, the header and 中秋节: the No left the new row unloaded.
    EXPECT_EQ(grid->Rows(), 2);
    boxes.Answer(ui::vbYes);
    Toolbar("BTN_REFRESH");
    EXPECT_EQ(Shown(), Table());

    // Esc does not close a list; its close button does.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(list->isVisible());
    Toolbar("BTN_CLOSE");
    EXPECT_FALSE(list->isVisible());
}

TEST_F(HolidayList, TheMainWindowFindsTheListByName) {
    // Registration lets the main window's lookup by name build the list; the test deletes the
    // instance and unregisters the name so later tests start without it.
    RegisterReferenceWindows();
    QWidget* w = forms::Instance("frmHol", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(qobject_cast<frmHol*>(w), nullptr);
    delete w;
    forms::UnregisterWindow("frmHol");
}

// The database file replaced under the running program: a refresh says so and the list keeps its rows.
TEST_F(HolidayList, ARefreshOfAReplacedFileIsToldAndKeepsTheRows) {
    Seed(1, "中秋节", "2024-09-15", "2024-09-17");
    Open();
    ASSERT_EQ(Shown(), QStringList{"1|中秋节|2024-09-15|2024-09-17"});
    // A copy is renamed over the database path while the program's connection is open, so the path
    // names a different file with the same rows.
    const QString copy = folder->Path("Data/copy.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), copy));
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(folder->DbPath()).constData()), 0);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    Toolbar("BTN_REFRESH");
    // Two boxes: the refresh question answered Yes, then the message that the database was
    // replaced.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, "数据库已被其他工作站恢复或修复，请重新登录。");
    EXPECT_EQ(Shown(), QStringList{"1|中秋节|2024-09-15|2024-09-17"});
}
