/*
 * Drives the employee list window and its add/modify editor with real keys, clicks and modal
 * dialogs against a test database, then checks both the stored T_Emp rows and what the grid shows.
 * Before each test the fixture seeds two departments and one roster code. Each test seeds
 * employees, calls Open, then runs editor sessions through WithEditor: the trigger opens the modal
 * editor, the act lambda works on it while it is shown, and the test goes on once it closes.
 * Assertions read the prompts collected in boxes instead of looking for visible message boxes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <thread>

#include "RefTest.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "roster/frmPDept.h"
#include "shell/frmEmpL.h"
#include "support/Screens.h"

using testsupport::requireChild;

namespace {

// Owns the list window for one test. grid points into that window, so it is set only by Open and
// is dead once list is reset.
class Employees : public RefTest {
protected:
    // The editor's department combo is filled from these two T_Dept rows. 办公室 sorts first by name,
    // which is why it is the add editor's default department.
    void SetUp() override {
        RefTest::SetUp();
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(2,'办公室')");
        conn.Execute("insert into T_RostCode(F_ID,F_Name) values(1,'A组')");
    }
    // The list is destroyed first, while the base fixture and its connection still exist. frmEmpL
    // is unloaded in every test, not only in the find tests that open it.
    void TearDown() override {
        list.reset();
        frmEmpL::Unload();
        RefTest::TearDown();
    }
    // Rows seeded after this call do not show until the list reloads, so every test seeds first.
    // Calling it again destroys the previous list and makes a new one.
    void Open() {
        list = std::make_unique<frmEmp>();
        list->resize(1000, 520);
        list->show();
        grid = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
    }
    // The arg calls fill %1 to %6 in order: id, name and dept, then kq as the F_IsKQ flag, then
    // shift and photo. photo defaults to an empty path. Every seeded employee has F_IsRatifier 1,
    // which the modify test reads back as a checked chkRatifier.
    void Seed(const QString& id, const QString& name, const QString& dept, int kq, const QString& shift,
              const QString& photo = QString()) {
        conn.Execute(
            QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_Shift,F_Photo,F_IsRatifier) "
                           "values('%1','%2','%3',%4,'%5','%6',1)")
                .arg(id, name, dept)
                .arg(kq)
                .arg(shift, photo));
    }
    // The act lambdas in this file all end by closing the editor, through a save-and-close, F2 or
    // Escape.
    void WithEditor(const std::function<void()>& trigger, const std::function<void(frmEmpE*)>& act) {
        WithModal<frmEmpE>(trigger, act);
    }
    // These three lookups search the given widget, usually the editor, by the object names the
    // forms use.
    static QLineEdit* Box(QWidget* e, const char* name) { return requireChild<QLineEdit>(e, name); }
    static QComboBox* Combo(QWidget* e, const char* name) { return requireChild<QComboBox>(e, name); }
    static QCheckBox* Check(QWidget* e, const char* name) { return requireChild<QCheckBox>(e, name); }
    // Unlike the helpers above, Label always reads from the list window, for example lblCount.
    QString Label(const char* name) { return requireChild<QLabel>(list.get(), name)->text(); }

    std::unique_ptr<frmEmp> list;
    // Non-owning; after list.reset() it points at a deleted widget until Open runs again.
    grid::FlexGrid* grid = nullptr;
};

}  // namespace

// The rows are seeded out of order. 009 has no department and sorts first; 001 comes before 002
// inside 生产部. This shows the department-then-id order.
TEST_F(Employees, ListedByDepartmentThenIdWithCheckMarksAndTheirCount) {
    Seed("002", "李四", "生产部", 1, "A组");
    Seed("001", "张三", "生产部", 0, "");
    Seed("009", "王五", "", 1, "");
    Open();
    EXPECT_EQ(list->windowTitle(), "员工管理");
    EXPECT_EQ(grid->Cols(), 18);
    // Column 6 shows √ only where F_IsKQ is 1, so 张三, seeded with 0, has an empty mark. 李四's shift
    // A组 is in the last column compared.
    EXPECT_EQ(GridRows(grid, 7),
              (QStringList{"009|王五|||||√|", "001|张三||生产部||||", "002|李四||生产部|||√|A组"}));
    // Column 16 carries a mark for the first row; every seeded employee has F_IsRatifier 1.
    EXPECT_EQ(grid->TextMatrix(1, 16), "√");
    EXPECT_EQ(Label("lblCount"), "3");
    // All nine toolbar actions must be visible. The key is streamed into the failure message, so a
    // failure names the missing button.
    for (const char* key : {"BTN_ADD", "BTN_EDIT", "BTN_DEL", "BTN_FIND", "BTN_REFRESH", "BTN_PRINT",
                            "BTN_PREVIEW", "BTN_EXCEL", "BTN_CLOSE"})
        EXPECT_TRUE(requireChild<QAction>(list.get(), key)->isVisible()) << key;
    EXPECT_TRUE(requireChild<QAction>(list.get(), "mnuEditLook")->isVisible());
    // The status band and the export's save box under their own names.
    EXPECT_TRUE(requireChild<QLabel>(requireChild<QFrame>(list.get(), "picMsg"), "lblCount")->isVisible());
    // The lookup is the assertion: requireChild fails the test if the dialog is not a child named
    // cmDialog.
    requireChild<QFileDialog>(list.get(), "cmDialog");
    testsupport::SaveScreenshot(list.get(), "frmEmp");

    // Refreshing an emptied table keeps the header and the last count.
    conn.Execute("delete from T_Emp");
    list->tlbMain_ButtonClick("BTN_REFRESH");
    // The confirmation was answered and the reload ran: had it been refused, the grid would still
    // hold three rows rather than only the header row.
    EXPECT_EQ(boxes.Last().prompt, "您真的想显示所有记录吗？");
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(Label("lblCount"), "3");
}

// Opens on an empty table, so every row in the checks below comes from the editor.
TEST_F(Employees, ANewEmployeeGetsInitialsAndSaveAndNewKeepsTheGroupFields) {
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
               [&](frmEmpE* e) {
                   EXPECT_EQ(e->windowTitle(), "员工管理--添加");
                   // A new employee starts as attendance-counted, with no sex chosen and no plan
                   // chosen.
                   EXPECT_TRUE(Check(e, "chkIsKQ")->isChecked());
                   EXPECT_EQ(Combo(e, "cboSex")->currentIndex(), -1);
                   EXPECT_EQ(Combo(e, "cboDept")->currentText(), "办公室");  // the first by name
                   EXPECT_EQ(Combo(e, "cboPBSet")->count(), 2);
                   EXPECT_EQ(Combo(e, "cboPBSet")->currentIndex(), -1);
                   // Filling the defaults does not mark the editor dirty.
                   EXPECT_FALSE(e->Dirty());
                   testsupport::SaveScreenshot(e, "frmEmpE_add");

                   Box(e, "txtCode")->setText("101");
                   Box(e, "txtSpell")->setText("XX");
                   // Makes the editor the active window so the setFocus calls below move real
                   // focus, and the name box sees focus leave.
                   QApplication::setActiveWindow(e);
                   Box(e, "txtName")->setFocus();
                   // The blanks around the name are trimmed on save; the stored row holds 张三丰长名字
                   // with no blanks. The initials ignore them too.
                   Box(e, "txtName")->setText(" 张三丰长名字 ");
                   Box(e, "txtCardID")->setFocus();                 // leaving the name replaces the initials
                   // Six characters give only five initials, ZSFCM, and the XX typed before is
                   // replaced.
                   EXPECT_EQ(Box(e, "txtSpell")->text(), "ZSFCM");  // as many as the column holds
                   Combo(e, "cboSex")->setCurrentIndex(0);
                   Combo(e, "cboDept")->setCurrentIndex(1);
                   // Index 1 stores A组, as the rows checked after the editor closes show.
                   Combo(e, "cboPBSet")->setCurrentIndex(1);
                   Box(e, "txtCardID")->setText("0042");
                   Box(e, "txtIDCard")->setText("ID-1");
                   // An apostrophe in a value is stored and read back unchanged.
                   Box(e, "txtAddr")->setText("O'Brien路");
                   Check(e, "chkRatifier")->setChecked(true);
                   // Save-and-new writes the employee, then clears the per-person fields (id and
                   // card) but keeps the shared ones (department, address). The kept fields
                   // reappear in employee 102's stored row.
                   Click(e, "cmdSaveNew");
                   EXPECT_TRUE(Box(e, "txtCode")->text().isEmpty());
                   EXPECT_TRUE(Box(e, "txtCardID")->text().isEmpty());
                   EXPECT_EQ(Combo(e, "cboDept")->currentText(), "生产部");
                   EXPECT_EQ(Box(e, "txtAddr")->text(), "O'Brien路");
                   // A form refilled after save-and-new is not dirty either, so closing it would
                   // not ask about changes.
                   EXPECT_FALSE(e->Dirty());

                   // Id and name are required, the id first.
                   Box(e, "txtName")->setFocus();
                   Box(e, "txtName")->setText("李四");
                   // Moving focus to txtTel fills the initials LS from 李四 before the save.
                   Box(e, "txtTel")->setFocus();
                   Click(e, "cmdSaveClose");
                   // Both the id and the name are checked, yet only one prompt is shown: the id,
                   // checked first, stops the save and takes the focus.
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "编  号:不能为空，请输入！");
                   EXPECT_EQ(boxes.Last().title, "系统提示");
                   EXPECT_EQ(e->focusWidget(), Box(e, "txtCode"));
                   Box(e, "txtCode")->setText("102");
                   Click(e, "cmdSaveClose");
               });
    // 102 inherits department, sex, plan, address and ratifier flag from 101's form. The card and
    // identity card were cleared, so they stay empty.
    EXPECT_EQ(Rows("select F_EmpID,F_Name,F_Spell,F_Dept,F_Sex,F_CardID,F_IDCard,F_IsKQ,F_Shift,F_Addr,"
                   "F_IsRatifier from T_Emp order by F_EmpID"),
              (QStringList{"101|张三丰长名字|ZSFCM|生产部|男|0042|ID-1|1|A组|O'Brien路|1",
                           "102|李四|LS|生产部|男|||1|A组|O'Brien路|1"}));
    // Appended rows: the identity card in its own column, the flags as check marks; both counted.
    EXPECT_EQ(GridRows(grid, 11), (QStringList{"101|张三丰长名字|ZSFCM|生产部|男|0042|√|A组||||ID-1",
                                               "102|李四|LS|生产部|男||√|A组||||"}));
    EXPECT_EQ(grid->TextMatrix(1, 16), "√");
    // lblCount counts the rows appended by the editor, even though the list opened empty.
    EXPECT_EQ(Label("lblCount"), "2");
}

// A name typed and saved with F2 from its own box: the save leaves the box, so the initials follow it.
TEST_F(Employees, ANameSavedFromItsOwnBoxGetsItsInitials) {
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   QLineEdit* code = Box(e, "txtCode");
                   code->setFocus(Qt::TabFocusReason);
                   QTest::keyClicks(code, "103");
                   // Tab moves from the id box to the name box, so the tab order puts txtName
                   // right after txtCode.
                   QTest::keyClick(code, Qt::Key_Tab);
                   ASSERT_EQ(e->focusWidget(), Box(e, "txtName"));
                   // Each character is sent with Key_unknown and the character as text, so only
                   // the text path of the line edit can insert it, as with committed input-method
                   // text.
                   for (QChar c : QStringLiteral("王五"))  // as an input method delivers them
                       QTest::sendKeyEvent(QTest::Click, Box(e, "txtName"), Qt::Key_unknown, QString(c),
                                           Qt::NoModifier);
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
               });
    // No prompt means the name counted as filled, and WW shows the initials were taken before the
    // row was written.
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_EmpID,F_Name,F_Spell from T_Emp"), QStringList{"103|王五|WW"});
}

TEST_F(Employees, ModifyKeepsTheKeyAndTheValuesTheListsDoNotOffer) {
    // None of these values is offered by the editor's lists: 旧部门 is not in T_Dept, 周计划 is not a
    // seeded roster code, and the photo file does not exist. F_Sex is then set to M, which is not
    // one of the sex choices.
    Seed("001", "张三", "旧部门", 1, "周计划", "/nowhere/p.jpg");
    conn.Execute("update T_Emp set F_Sex='M' where F_EmpID='001'");
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   EXPECT_EQ(e->windowTitle(), "员工管理--修改");
                   // Save-and-new is disabled when modifying, so a modify session always ends with
                   // a single save.
                   EXPECT_FALSE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   // A renamed department, a plan name and an odd sex stay chosen as stored.
                   EXPECT_EQ(Combo(e, "cboDept")->currentText(), "旧部门");
                   EXPECT_EQ(Combo(e, "cboPBSet")->currentText(), "周计划");
                   EXPECT_EQ(Combo(e, "cboSex")->currentText(), "M");
                   // The stored photo path is kept even though no file exists there.
                   EXPECT_EQ(e->PhotoPath(), "/nowhere/p.jpg");
                   EXPECT_TRUE(Check(e, "chkRatifier")->isChecked());
                   EXPECT_FALSE(e->Dirty());
                   QApplication::setActiveWindow(e);
                   // The id is changed, yet the row is updated in place: one row remains, under
                   // 007.
                   Retype(Box(e, "txtCode"), "007");
                   QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
               });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_EmpID,F_Dept,F_Shift,F_Sex,F_Photo from T_Emp"),
              QStringList{"007|旧部门|周计划|M|/nowhere/p.jpg"});
    // The grid row is rewritten in place. Column 15 holds the photo path, which is not among the
    // first columns compared.
    EXPECT_EQ(GridRows(grid, 7), QStringList{"007|张三||旧部门|M||√|周计划"});
    EXPECT_EQ(grid->TextMatrix(1, 15), "/nowhere/p.jpg");

    // Another entry chosen by the user replaces the stored one.
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   auto* dept = Combo(e, "cboDept");
                   QApplication::setActiveWindow(e);
                   dept->setFocus();
                   // Home picks the first department by name, 办公室. This is a real change of the
                   // combo, unlike the untouched stored 旧部门.
                   QTest::keyClick(dept, Qt::Key_Home);
                   EXPECT_EQ(dept->currentText(), "办公室");
                   QTest::keyClick(dept, Qt::Key_F2);
               });
    // Only the changed field is replaced. The shift 周计划, still not offered by the plan list,
    // survives this second save.
    EXPECT_EQ(Rows("select F_Dept,F_Shift from T_Emp"), QStringList{"办公室|周计划"});
}

TEST_F(Employees, APlanGivenToTheDepartmentSurvivesAnEditOfAnotherField) {
    Seed("001", "张三", "生产部", 1, "A组");
    // A plan named 三班倒 is added to T_PBSet, which is where frmPDept's plan combo is expected to
    // find it.
    conn.Execute("insert into T_PBSet(F_Name,F_Type) values('三班倒','周')");
    {
        // The block scope destroys the assignment window before the employee list opens.
        frmPDept assign;
        assign.show();
        auto choose = [](QComboBox* list, const QString& text) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            // Steps down from the top at most count times, so a missing entry fails the ASSERT
            // below instead of looping forever.
            for (int i = 0; i < list->count() && list->currentText() != text; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->currentText(), text);
        };
        QApplication::setActiveWindow(&assign);
        choose(requireChild<QComboBox>(&assign, "cboDept"), "生产部");
        choose(requireChild<QComboBox>(&assign, "cboPBSet"), "三班倒");
        QTest::mouseClick(requireChild<QPushButton>(&assign, "cmdSaveClose"), Qt::LeftButton);
    }
    // Saving the assignment rewrote F_Shift of the employee in 生产部. This stored plan is what the
    // later edit must keep.
    ASSERT_EQ(Rows("select F_Shift from T_Emp"), QStringList{"三班倒"});
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   Box(e, "txtTel")->setFocus();
                   QTest::keyClicks(Box(e, "txtTel"), "12345");
                   QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
               });
    // Editing only the telephone leaves the stored plan and department as they were.
    EXPECT_EQ(Rows("select F_Tel,F_Shift,F_Dept from T_Emp"), QStringList{"12345|三班倒|生产部"});
}

TEST_F(Employees, APhotoFromThePicFolderIsKeptByPathAndCancelChangesNothing) {
    // Builds Pic under the test folder with a valid 8x8 PNG and a .jpg file whose bytes are plain
    // text, not an image.
    QDir(folder->Root()).mkpath("Pic");
    const QString photo = folder->Path("Pic/a.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(photo));
    const QString notPicture = folder->Path("Pic/b.jpg");
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture");
    }
    Open();
    // The add editor is opened from the menu handler here, not by F3.
    WithEditor([&] { list->mnuEditAdd_Click(); },
               [&](frmEmpE* e) {
                   auto choose = [&](const QString& file) {
                       // ModalDriver's callback runs on the file dialog that the double-click
                       // opens; Done() reports whether it ran.
                       testsupport::ModalDriver chooser([&](QWidget* w) {
                           auto* dlg = qobject_cast<QFileDialog*>(w);
                           ASSERT_NE(dlg, nullptr);
                           EXPECT_EQ(dlg->windowTitle(), "选取照片");
                           // The paths are compared canonically, so two spellings of the same Pic
                           // folder still match.
                           EXPECT_EQ(QDir(dlg->directory()).canonicalPath(),
                                     QDir(folder->Path("Pic")).canonicalPath());
                           // The filter offered is JPEG, yet a .png name typed in the name box is
                           // still accepted.
                           EXPECT_EQ(dlg->selectedNameFilter(), "JPEG JPG文件 (*.jpg)");
                           if (file.isEmpty()) {
                               dlg->reject();
                           } else {
                               // As a user does: the file's name typed, then Enter.
                               auto* name = requireChild<QLineEdit>(dlg, "fileNameEdit");
                               name->setText(file);
                               QTest::keyClick(name, Qt::Key_Return);
                           }
                       });
                       QTest::mouseDClick(requireChild<QLabel>(e, "picPhoto"), Qt::LeftButton);
                       EXPECT_TRUE(chooser.Done());
                   };
                   choose(photo);
                   // Picking a real image stores its full path, shows it in picPhoto and marks the
                   // editor dirty.
                   EXPECT_EQ(e->PhotoPath(), photo);
                   EXPECT_FALSE(requireChild<QLabel>(e, "picPhoto")->pixmap().isNull());
                   EXPECT_TRUE(e->Dirty());
                   // Cancelling the dialog and picking a file that is not an image both leave the
                   // earlier photo in place, with no prompt shown.
                   choose(QString());  // cancel
                   EXPECT_EQ(e->PhotoPath(), photo);
                   choose(notPicture);  // no picture: nothing changes
                   EXPECT_EQ(e->PhotoPath(), photo);
                   Box(e, "txtCode")->setText("1");
                   Box(e, "txtName")->setText("甲");
                   Click(e, "cmdSaveNew");
                   // The next employee starts without a photo.
                   EXPECT_TRUE(e->PhotoPath().isEmpty());
                   EXPECT_TRUE(requireChild<QLabel>(e, "picPhoto")->pixmap().isNull());
                   // Escape closes the form left after save-and-new. Nothing more is written, and
                   // no question is asked (boxes stays empty).
                   QTest::keyClick(Box(e, "txtCode"), Qt::Key_Escape);
               });
    // The photo is stored as its full path, not copied or renamed.
    EXPECT_EQ(Rows("select F_EmpID,F_Photo from T_Emp"), QStringList{"1|" + photo});
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(Employees, FindSelectsTheWholeRowOfThePickedEmployee) {
    Seed("001", "张三", "生产部", 1, "");
    Seed("002", "李四", "生产部", 1, "");
    Seed("003", "王五", "生产部", 1, "");
    Open();
    // The picker fills the search box with 002, runs the search directly, then clicks Command1_0
    // to hand back the match.
    testsupport::ModalDriver picker([](QWidget* w) {
        requireChild<QLineEdit>(w, "txtEdit")->setText("002");
        auto* p = qobject_cast<frmEmpL*>(w);
        ASSERT_NE(p, nullptr);
        p->SearchEmployees();
        requireChild<QPushButton>(w, "Command1_0")->click();
    });
    // F8 on the grid opens the employee picker modally.
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_TRUE(picker.Done());
    // 002 is the second data row. The selection runs from column 0 to column 17, all 18 columns,
    // so the whole row is highlighted.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->RowSel(), 2);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->ColSel(), 17);
}

TEST_F(Employees, ATakenIdOrCardIsRefusedNamingItsHolderAndNothingIsWritten) {
    Seed("001", "张三", "生产部", 1, "");
    Seed("002", "李四", "生产部", 1, "");
    // The card is stored in capitals here; the add below types it in small letters.
    conn.Execute("update T_Emp set F_CardID='00AB' where F_EmpID='001'");
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   Retype(Box(e, "txtName"), "Wang");
                   // 001 already belongs to 张三. The prompt names the holder as name(id), and focus
                   // returns to the id box.
                   Retype(Box(e, "txtCode"), "001");
                   QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "该编号已经是员工张三(001)的编号，请重新输入！");
                   EXPECT_EQ(boxes.Last().title, "系统提示");
                   EXPECT_TRUE(Box(e, "txtCode")->hasFocus());
                   Retype(Box(e, "txtCode"), "003");
                   // The collection files a card's swipes by the card compared without case.
                   Retype(Box(e, "txtCardID"), "00ab");
                   QTest::keyClick(Box(e, "txtCardID"), Qt::Key_F2);
                   ASSERT_EQ(boxes.Count(), 2);
                   EXPECT_EQ(boxes.Last().prompt, "该卡号已经被员工张三(001)使用，请重新输入！");
                   EXPECT_TRUE(Box(e, "txtCardID")->hasFocus());
                   // Two refusals have been shown, yet the editor is still open and no row has
                   // been written.
                   EXPECT_TRUE(e->isVisible());
                   EXPECT_EQ(Rows("select count(*) from T_Emp"), QStringList{"2"});
                   Retype(Box(e, "txtCardID"), "00AC");
                   // 00AC is free, so the third employee is written under 003 with the name Wang
                   // typed earlier.
                   QTest::keyClick(Box(e, "txtCardID"), Qt::Key_F2);
               });
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Rows("select F_EmpID,F_CardID from T_Emp order by F_EmpID"),
              (QStringList{"001|00AB", "002|", "003|00AC"}));

    // Modifying: another's card or id is refused, the employee's own are kept.
    grid->SetRow(2);  // 002
    // Same department, so the grid order is by id, and row 2 holds 002.
    ASSERT_EQ(grid->TextMatrix(2, 0), "002");
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   // The card just given to 003 is refused for 002, naming the new holder
                   // Wang(003).
                   Retype(Box(e, "txtCardID"), "00AC");
                   QTest::keyClick(Box(e, "txtCardID"), Qt::Key_F2);
                   ASSERT_EQ(boxes.Count(), 3);
                   EXPECT_EQ(boxes.Last().prompt, "该卡号已经被员工Wang(003)使用，请重新输入！");
                   Retype(Box(e, "txtCardID"), "0099");
                   Retype(Box(e, "txtCode"), "001");
                   QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
                   ASSERT_EQ(boxes.Count(), 4);
                   EXPECT_EQ(boxes.Last().prompt, "该编号已经是员工张三(001)的编号，请重新输入！");
                   // 002 is this employee's own id, so keeping it saves without a prompt; the new
                   // card 0099 goes with it.
                   Retype(Box(e, "txtCode"), "002");
                   QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
               });
    EXPECT_EQ(boxes.Count(), 4);
    EXPECT_EQ(Rows("select F_EmpID,F_CardID from T_Emp order by F_EmpID"),
              (QStringList{"001|00AB", "002|0099", "003|00AC"}));
}

TEST_F(Employees, APhotoThatIsNoRegularPictureFileOpensTheEditorAtOnceWithoutAPhoto) {
    QDir(folder->Root()).mkpath("Pic");
    // Four photo paths that name no readable picture: a FIFO, /dev/zero, an 11 MiB file of zero
    // bytes (11 × 1024 × 1024 = 11,534,336) and a file with the PNG signature followed by junk.
    const QString fifo = folder->Path("Pic/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = folder->Path("Pic/huge.jpg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(11 * 1024 * 1024));
    }
    const QString broken = folder->Path("Pic/broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n broken");
    }
    // Whether anyone opens the FIFO for reading: a writer's non-blocking open succeeds only then.
    std::atomic<bool> stop{false}, fifoRead{false};
    // Retries every 5 ms. On a FIFO, a write-only non-blocking open fails unless some process has
    // it open for reading, so fifoRead turns true only if the editor opened the FIFO.
    std::thread watcher([&] {
        while (!stop) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                fifoRead = true;
                ::close(fd);  // lets a blocked reader go on
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // SCOPED_TRACE adds the path to each failure message inside the loop.
    for (const QString& photo : {fifo, QStringLiteral("/dev/zero"), huge, broken}) {
        SCOPED_TRACE(photo.toStdString());
        // The previous round's employee is deleted, so Ctrl+E always edits the one just seeded.
        conn.Execute("delete from T_Emp");
        Seed("001", "张三", "生产部", 1, "", photo);
        // Each round builds a new list, so the grid shows the freshly seeded row.
        Open();
        WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
                   [&](frmEmpE* e) {
                       auto* picture = requireChild<QLabel>(e, "picPhoto");
                       // No pixmap and the text 照片无法显示 for each path, while the stored path is
                       // kept, so a later save does not drop it.
                       EXPECT_TRUE(picture->pixmap().isNull());
                       EXPECT_EQ(picture->text(), "照片无法显示");
                       EXPECT_EQ(e->PhotoPath(), photo);  // the stored path stays
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_Escape);
                   });
    }
    // The watcher is stopped and joined before the checks, so fifoRead is no longer being written.
    stop = true;
    watcher.join();
    // Never true means the editor never opened the FIFO for reading.
    EXPECT_FALSE(fifoRead);
    EXPECT_EQ(boxes.Count(), 0);
}

// An employee's values left alone are saved back as stored: a department stored with a trailing blank
// (the list shows names trimmed: told on opening), a number longer than its column (the box shows it
// whole, and a save that would cut it is refused).
TEST_F(Employees, ASaveWritesUntouchedValuesBackAsStoredAndNeverCutsTheNumber) {
    // The department name ends in an ASCII blank, both in T_Dept and on the employee.
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(3,'尾空格部 ')");
    Seed("E1", "甲", "尾空格部 ", 1, "");
    // 17 characters, more than the 10 the id column allows.
    const QString longId = QStringLiteral("12345678901234567");
    Seed(longId, "乙", "生产部", 1, "");
    Open();
    // Returns the grid row whose column 1 holds the name, or -1 if none does. The search starts
    // below the fixed header rows.
    auto rowOf = [&](const QString& name) {
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 1) == name) return r;
        return -1;
    };
    grid->SetRow(rowOf("甲"));
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   Retype(Box(e, "txtTel"), "123");
                   QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
               });
    // Exactly one prompt, the one shown on opening. On failure, every prompt collected is printed.
    ASSERT_EQ(boxes.Count(), 1) << Prompts().join('\n').toStdString();
    EXPECT_TRUE(boxes.Last().prompt.contains("部门：“尾空格部 ”")) << boxes.Last().prompt.toStdString();
    // The brackets show that the trailing blank is still stored after the telephone was saved.
    EXPECT_EQ(Rows("select '['||F_Dept||']'||F_Tel from T_Emp where F_EmpID='E1'"),
              QStringList{"[尾空格部 ]123"});

    grid->SetRow(rowOf("乙"));
    WithEditor(
        [&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
        [&](frmEmpE* e) {
            QApplication::setActiveWindow(e);
            // The id box shows all 17 characters rather than cutting them to the column's width.
            EXPECT_EQ(Box(e, "txtCode")->text(), longId);
            Retype(Box(e, "txtTel"), "456");
            // Clearing first makes the prompt checked below the save's own.
            boxes.Clear();
            QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
            EXPECT_EQ(
                boxes.Count() ? boxes.Last().prompt : QString(),
                "员工编号“12345678901234567”超过10个字符，不能保存。请输入不超过10个字符的编号！");
            EXPECT_TRUE(e->isVisible());
            // No is queued before Escape, so any question raised while closing is answered No.
            // F_Tel stays empty, showing that nothing was written.
            boxes.Answer(ui::vbNo);
            QTest::keyClick(Box(e, "txtTel"), Qt::Key_Escape);
        });
    EXPECT_EQ(Rows("select F_EmpID||'|'||F_Tel from T_Emp where F_Name='乙'"), QStringList{longId + "|"});
}

// Another program stored a 300-character name and a note with blanks at its ends. Opening the employee
// says the name is longer than the record keeps and shows it whole; a save of another field is refused
// rather than cutting the name; once a name is typed, the save keeps the untouched note as stored.
TEST_F(Employees, ANameLongerThanTheRecordKeepsIsToldAndNeverCut) {
    Seed("E1", "甲", "生产部", 1, "");
    // 300 copies of one character, far over the 20 that the name allows.
    const QString longName(300, QChar(0x540D));
    conn.Execute("update T_Emp set F_Name='" + longName + "',F_Note='  备注 ' where F_EmpID='E1'");
    Open();
    // Picks the first data row, the only employee.
    grid->SetRow(grid->FixedRows());
    boxes.Clear();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   // The over-length notice appears while the editor opens, before anything is
                   // typed. It gives the stored length, 300, and the limit, 20.
                   EXPECT_EQ(
                       boxes.Count() ? boxes.Last().prompt : QString(),
                       "以下内容超过了能保存的长度：\r\n姓名：300个字符（最多20个）\r\n\r\n"
                       "请先改为不超过规定长度的内容，否则该记录不能保存。");
                   EXPECT_EQ(Box(e, "txtName")->text(), longName);
                   Retype(Box(e, "txtTel"), "123");
                   boxes.Clear();
                   QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
                   EXPECT_EQ(boxes.Count() ? boxes.Last().prompt : QString(),
                             "姓名超过20个字符，不能保存。请输入不超过20个字符的姓名！");
                   EXPECT_TRUE(e->isVisible());
                   // The refused save left both the long name and the empty telephone untouched.
                   EXPECT_EQ(Rows("select length(F_Name)||'|'||F_Tel from T_Emp"), QStringList{"300|"});
                   // Once a valid name is typed, the save writes both name and telephone and keeps
                   // the note with its surrounding blanks exactly as stored.
                   Retype(Box(e, "txtName"), "Li Lei");
                   boxes.Clear();
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
               });
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
    EXPECT_EQ(Rows("select F_Name||'|'||F_Tel||'|['||F_Note||']' from T_Emp"),
              QStringList{"Li Lei|123|[  备注 ]"});
}

// A card number pasted with a tab is refused by the box, which keeps what it held; one an input method
// commits with a tab is refused by the save as the number box refuses one.
TEST_F(Employees, TheCardBoxRefusesAPastedTab) {
    Open();
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
               [&](frmEmpE* e) {
                   QApplication::setActiveWindow(e);
                   Retype(Box(e, "txtCode"), "E9");
                   Box(e, "txtName")->setText(QStringLiteral("丙"));
                   auto* card = Box(e, "txtCardID");
                   card->setFocus();
                   // The clipboard holds K, a tab and 1. The paste is refused as a whole: the box
                   // keeps its empty text rather than taking the part without the tab.
                   QGuiApplication::clipboard()->setText(QStringLiteral("K\t1"));
                   boxes.Clear();
                   QTest::keyClick(card, Qt::Key_V, Qt::ControlModifier);
                   EXPECT_EQ(card->text(), QString());
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_TRUE(boxes.Last().prompt.endsWith("粘贴的内容没有放入。"))
                       << boxes.Last().prompt.toStdString();
                   // CommitText puts the tab into the box without passing the paste check, so the
                   // save has to catch it.
                   testsupport::CommitText(card, QStringLiteral("K\t1"));
                   ASSERT_EQ(card->text(), QStringLiteral("K\t1"));
                   boxes.Clear();
                   QTest::keyClick(card, Qt::Key_F2);
                   EXPECT_EQ(boxes.Count() ? boxes.Last().prompt : QString(),
                             "卡号不能含有制表符、换行符等控制字符，请重新输入！");
                   EXPECT_TRUE(e->isVisible());
                   // No answers a question raised while closing; the final count of zero rows
                   // shows the employee was never written.
                   boxes.Answer(ui::vbNo);
                   QTest::keyClick(card, Qt::Key_Escape);
               });
    EXPECT_EQ(Rows("select count(*) from T_Emp"), QStringList{"0"});
}

// 查找 highlights the row of the employee picked, not another whose number differs only by blanks.
TEST_F(Employees, FindHighlightsThePickedOfTwoNumbersDifferingByBlanks) {
    Seed("E06", "郑一", "生产部", 1, "");
    // The second id differs from the first only by a trailing blank.
    Seed("E06 ", "孙八", "生产部", 1, "");
    Open();
    // The picker searches by name, so only 孙八 matches. The grid must then land on 孙八's row, not on
    // E06, which equals the picked id once trimmed.
    testsupport::ModalDriver picker([](QWidget* w) {
        requireChild<QLineEdit>(w, "txtEdit")->setText("孙八");
        qobject_cast<frmEmpL*>(w)->SearchEmployees();
        requireChild<QPushButton>(w, "Command1_0")->click();
    });
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_TRUE(picker.Done());
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 1), "孙八");
}
