// The daily-record editor: what it shows of a record, what a save writes and reports, and what it refuses.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "CalcFormsTest.h"
#include "calc/frmKQE.h"
#include "core/clsShift.h"
#include "support/Arrows.h"
#include "support/Screens.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

// Each test opens editors through Open, which keeps the latest in editor. Because editor is a
// QPointer, it turns null when a test deletes the editor, so TearDown deletes only one that is
// still alive.
class KQEditor : public FormTest {
protected:
    // An editor on the record as the list hands it over.
    frmKQE* Open(int id) {
        // The row is read on the fixture's own connection and each column is copied into the
        // editor's public fields before show(), the way the list hands a record over. CDNum is
        // narrowed to int16_t, which is why a count of 99999 is later refused with the 0 to 32767
        // range.
        ado::Recordset rs;
        rs.Open(QStringLiteral("select * from T_KQ where F_ID=%1").arg(id), conn);
        auto* e = new frmKQE;
        // Set so the tests that spy on EForEdit can see what a save reports.
        e->IsRaiseEvent = true;
        e->ID = id;
        e->Dept = rs.Field("F_Dept").toString();
        e->EmpID = rs.Field("F_EmpID").toString();
        e->EmpName = rs.Field("F_Name").toString();
        e->Shift = rs.Field("F_Shift").toString();
        e->KQDate = rs.Field("F_Date").toString();
        e->KQType = rs.Field("F_KQType").toString();
        e->In1 = rs.Field("F_In1").toString();
        e->Out1 = rs.Field("F_Out1").toString();
        e->In2 = rs.Field("F_In2").toString();
        e->Out2 = rs.Field("F_Out2").toString();
        e->In3 = rs.Field("F_In3").toString();
        e->ZLIn = rs.Field("F_ZLIn").toString();
        e->CDNum = static_cast<int16_t>(rs.Field("F_CDNum").toInt());
        e->SBSJ = rs.Field("F_SBSJ").toFloat();
        e->Note = rs.Field("F_Note").toString();
        e->show();
        editor = e;
        return e;
    }
    QLineEdit* Box(const QString& name) { return requireChild<QLineEdit>(editor.data(), name); }
    // The sixteen time boxes hold eight times as pairs: box 2k is the hour and box 2k+1 the minute
    // of time k. For example, boxes 0 and 1 are 上班1, and box 3 is 下班1's minute.
    QLineEdit* Time(int i) { return Box(QStringLiteral("txtTime_%1").arg(i)); }
    // Rows is expected to give one string per row, with the columns joined by '|'.
    // QStringList::value(0) returns an empty string when no row matches, so a missing record
    // compares as "".
    QString Row(int id) {
        return Rows(QStringLiteral(
                        "select F_KQType,F_In1,F_Out1,F_In2,F_Out2,F_In3,F_ZLIn,F_CDNum,F_SBSJ,F_Note,"
                        "F_Shift,F_IsWQ from T_KQ where F_ID=%1")
                        .arg(id))
            .value(0);
    }
    void TearDown() override {
        if (editor) delete editor.data();
        FormTest::TearDown();
    }

    QPointer<frmKQE> editor;
};

// Zero parts show as empty boxes: 08:00 gives "8" and "", 00:30 gives "" and "30", and 00:00 and
// the non-time 取消考勤 show nothing. A late count of 0 also shows empty, while 7.5 hours shows as
// stored.
TEST_F(KQEditor, ShowsTheRecordAsHourAndMinuteBoxes) {
    const int id = KQ("001", "2004-03-01", "旷工", {"08:05", "08:00", "00:30", "", "取消考勤", "", "00:00"},
                      "F_CDNum=0, F_SBSJ=7.5, F_Note='迟'");
    Open(id);
    const QStringList expected = {"8", "5", "8", "", "", "30", "", "", "", "", "", "", "", "", "", ""};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Time(i)->text(), expected[i]) << "box " << i;
    EXPECT_EQ(Box("txtCDNum")->text(), "");
    EXPECT_EQ(Box("txtSBSJ")->text(), "7.5");
    EXPECT_EQ(Box("txtEmpName")->text(), "张三");
    EXPECT_EQ(Box("txtDate")->text(), "2004-03-01");
    auto* type = requireChild<QComboBox>(editor.data(), "cboKQType");
    ASSERT_EQ(type->count(), 8);
    EXPECT_EQ(type->itemText(0), "公休");
    EXPECT_EQ(type->itemText(7), "异常出勤");
    EXPECT_EQ(type->currentText(), "旷工");
    EXPECT_EQ(editor->windowTitle(), "修改考勤记录");
    testsupport::SaveScreenshot(editor.data(), "frmKQE");
}

// Neither Escape nor F2 on an unchanged record asks anything, writes anything or emits EForEdit.
// Each editor is deleted before the next Open replaces the pointer.
TEST_F(KQEditor, UntouchedRecordClosesWithoutQuestionOrWrite) {
    const int id = KQ("001", "2004-03-01", "上班", {"08:05"});
    const QString before = Row(id);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F2}) {
        Open(id);
        QSignalSpy saved(editor.data(), &frmKQE::EForEdit);
        QTest::keyClick(Time(3), key);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(saved.count(), 0);
        delete editor.data();
    }
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Row(id), before);
}

// Time 3 (Out2, boxes 6 and 7) is emptied and stored as "". Time 2's boxes showed "" and "30" but
// still compose back to 00:30. 取消考勤 in In3 is kept although its boxes showed nothing. The empty
// late count stores 0. The note loses only its outer blanks, and its apostrophe survives the SQL.
TEST_F(KQEditor, SaveWritesComposedTimesAndReportsTheWrittenValues) {
    const int id = KQ("001", "2004-03-01", "旷工", {"08:05", "08:00", "00:30", "17:00", "取消考勤"},
                      "F_CDNum=2, F_IsWQ=0");
    Open(id);
    QSignalSpy saved(editor.data(), &frmKQE::EForEdit);
    requireChild<QComboBox>(editor.data(), "cboKQType")->setCurrentIndex(1);  // 上班
    Time(6)->clear();                                                         // Out2 emptied
    Time(7)->clear();
    Box("txtCDNum")->clear();
    Box("txtNote")->setText("  补卡 it's  ");
    requireChild<QCheckBox>(editor.data(), "chkIsWQ")->setChecked(true);
    QTest::keyClick(Box("txtNote"), Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Row(id), "上班|08:05|08:00|00:30||取消考勤||0|0|补卡 it's|白班|1");
    ASSERT_EQ(saved.count(), 1);
    const auto v = saved.at(0).at(0).value<KQEditValues>();
    EXPECT_EQ(v.ID, id);
    EXPECT_EQ(v.KQType, "上班");
    EXPECT_EQ(v.IsWQ, 1);
    EXPECT_EQ(v.CDNum, 0);
    EXPECT_EQ(v.Note, "补卡 it's");
    EXPECT_EQ(v.Times[0], "08:05");
    EXPECT_EQ(v.Times[2], "00:30");
    EXPECT_EQ(v.Times[3], "");
    EXPECT_EQ(v.Times[4], "取消考勤");
}

// Box 2 is Out1's hour (25 is out of range) and box 5 is In2's minute (60 is out of range). F2 is
// pressed from box 0, so the focus ending on the offending box shows that the editor moved it
// there. The row is unchanged, so the check comes before any write.
TEST_F(KQEditor, BadHourOrMinuteIsRefusedBeforeAnyWrite) {
    const int id = KQ("001", "2004-03-01", "上班", {"08:05", "17:00"});
    const QString before = Row(id);
    struct Case {
        int box;
        QString text;
        QString message;
    };
    const Case cases[] = {{2, "25", "小时"}, {5, "60", "分"}};
    for (const Case& c : cases) {
        Open(id);
        Time(c.box)->setText(c.text);
        QTest::keyClick(Time(0), Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->focusWidget(), Time(c.box));
        EXPECT_EQ(Row(id), before);
        delete editor.data();
        boxes.Clear();
    }
}

// On a day without times, a time box given only a blank (a wide one pasted, a no-break one from an input
// method) is an empty box: the correction saved with it stores no time, never 00:00 nobody entered.
TEST_F(KQEditor, ATimeBoxGivenOnlyBlanksLeavesTheDayWithoutThatTime) {
    // The record is made with no times, so any time that shows up afterwards can only come from
    // the blank.
    const int id = KQ("001", "2004-03-01", "上班");
    const struct {
        int box;  // 上班1's hour, 下班1's minute
        const char* blank;
    } cases[] = {{0, "\u3000"}, {3, "\u00a0"}, {0, "\u00a0"}, {3, "\u3000"}};
    for (const auto& c : cases) {
        for (const bool pasted : {true, false}) {
            SCOPED_TRACE(QStringLiteral("box %1 U+%2 %3")
                             .arg(c.box)
                             .arg(QString::fromUtf8(c.blank).at(0).unicode(), 4, 16, QLatin1Char('0'))
                             .arg(pasted ? "pasted" : "by an input method")
                             .toStdString());
            // The note is reset each round so that typing 补 is always a change, and F2 then saves
            // instead of just closing.
            Exec(QStringLiteral("update T_KQ set F_Note='' where F_ID=%1").arg(id));
            Open(id);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.data()));
            testsupport::TypeOver(editor.data(), "txtNote", QStringLiteral("补"));
            QLineEdit* box = Time(c.box);
            // Select-all makes the blank replace whatever the box holds instead of adding to it.
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            if (pasted) {
                QApplication::clipboard()->setText(QString::fromUtf8(c.blank));
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                testsupport::CommitText(box, QString::fromUtf8(c.blank));
            }
            QTest::keyClick(box, Qt::Key_F2);
            EXPECT_EQ(Prompts(), QStringList());
            // Both In1 and Out1 must stay empty. Box 0 is In1's hour and box 3 is Out1's minute,
            // so neither the edited time nor its neighbour may become 00:00.
            EXPECT_EQ(
                Rows(
                    QStringLiteral("select F_In1||'|'||F_Out1||'|'||F_Note from T_KQ where F_ID=%1").arg(id)),
                QStringList{"||补"});
            if (editor) delete editor.data();
            boxes.Clear();
        }
    }
}

// With a change made, Escape asks once. No closes without writing, and Yes writes the change.
TEST_F(KQEditor, ClosingAChangedRecordAsksAndNoDiscards) {
    const int id = KQ("001", "2004-03-01", "上班", {"08:05"});
    const QString before = Row(id);
    Open(id);
    Box("txtNote")->setText("x");
    boxes.Answer(ui::vbNo);
    QTest::keyClick(Box("txtNote"), Qt::Key_Escape);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Row(id), before);

    Open(id);
    Box("txtNote")->setText("y");
    boxes.Answer(ui::vbYes);
    QTest::keyClick(Box("txtNote"), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    // The note column sits between F_SBSJ and F_Shift in Row, so "|y|" can only be the note.
    EXPECT_TRUE(Row(id).contains("|y|"));
}

// A point or a letter in a digit box is told, not dropped with a beep, and leaves the box as it was: an hour
// box keeps the fraction it was stored with, and a save stores it unchanged.
TEST_F(KQEditor, NumericBoxesTakeDigitsOnlyAndTellAPointOrLetter) {
    const int id = KQ("001", "2004-03-01", "上班", {"08:05"}, "F_SBSJ=7.5");
    Open(id);
    testsupport::BeepCounter beeps;
    struct Case {
        const char* box;
        const char* told;
        const char* left;
    };
    const Case cases[] = {
        {"txtTime_0", "上班1的小时只能输入整数，不能输入小数或其他字符！", "8"},
        {"txtTime_3", "下班1的分钟只能输入整数，不能输入小数或其他字符！", ""},
        {"txtTime_15", "加班下班的分钟只能输入整数，不能输入小数或其他字符！", ""},
        {"txtCDNum", "迟到次数只能输入整数，不能输入小数或其他字符！", ""},
        {"txtZTMinute", "早退分钟只能输入整数，不能输入小数或其他字符！", ""},
        {"txtSBSJ", "上班小时只能输入整数（整小时），不能输入小数或其他字符！", "7.5"},
        {"txtQJSJ", "请假小时只能输入整数（整小时），不能输入小数或其他字符！", ""},
    };
    // End moves the cursor so the typed ".a" appends. Each of the two characters is told on its
    // own, hence two identical prompts, and the box keeps its text: "8" for 08:05's hour and 7.5
    // for the stored hours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit* box = Box(c.box);
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_End);
        boxes.Clear();
        QTest::keyClicks(box, ".a");
        EXPECT_EQ(Prompts(), (QStringList{c.told, c.told}));
        EXPECT_EQ(box->text(), c.left);
    }
    EXPECT_EQ(beeps.Count(), 0);

    // The up-downs step their box within the hour or minute range.
    auto* hour = requireChild<QScrollBar>(editor.data(), "VScrollHour_0");
    // Two steps up from 22 stop at 23, the hour limit. The emptied minute box (box 7, Out2's
    // minute) steps down to 0, not below, and then up to 1.
    Time(0)->setText("22");
    testsupport::ClickArrow(hour, true);
    testsupport::ClickArrow(hour, true);
    EXPECT_EQ(Time(0)->text(), "23");
    auto* minute = requireChild<QScrollBar>(editor.data(), "VScrollMinite_3");
    Time(7)->clear();
    testsupport::ClickArrow(minute, false);
    EXPECT_EQ(Time(7)->text(), "0");
    testsupport::ClickArrow(minute, true);
    EXPECT_EQ(Time(7)->text(), "1");

    // A pasted fraction, a letter after the digits or a count beyond the column is refused on saving, by
    // the key and by the button alike: never rounded, cut to its leading digits or overflowing.
    struct Pasted {
        const char* box;
        const char* text;
        const char* told;
    };
    // A paste bypasses the per-key check, so these values reach the save. 99999 passes the digit
    // check but not the int16 range. "-5" is told as not an integer.
    const Pasted pastes[] = {{"txtCDNum", "1.5", "迟到次数只能输入整数，不能输入小数或其他字符！"},
                             {"txtCDNum", "3x", "迟到次数只能输入整数，不能输入小数或其他字符！"},
                             {"txtCDNum", "1l", "迟到次数只能输入整数，不能输入小数或其他字符！"},
                             {"txtCDNum", "99999", "迟到次数必须在0到32767之间，请重新输入！"},
                             {"txtCDNum", "-5", "迟到次数只能输入整数，不能输入小数或其他字符！"},
                             {"txtQJSJ", "2x", "请假小时只能输入整数（整小时），不能输入小数或其他字符！"},
                             {"txtSBSJ", "8.5", "上班小时只能输入整数（整小时），不能输入小数或其他字符！"}};
    for (const Pasted& c : pastes) {
        QLineEdit* late = Box(c.box);
        const char* pasted = c.text;
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.box) + " " + pasted + (byKey ? " F2" : " 保存关闭"));
            QApplication::clipboard()->setText(pasted);
            late->setFocus();
            late->selectAll();
            QTest::keyClick(late, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(late->text(), pasted);
            boxes.Clear();
            if (byKey)
                QTest::keyClick(late, Qt::Key_F2);
            else
                QTest::mouseClick(requireChild<QPushButton>(editor.data(), "cmdSaveClose"), Qt::LeftButton);
            EXPECT_EQ(Prompts(), QStringList{c.told});
            EXPECT_TRUE(editor->isVisible());
            // The row still has the values from before the arrow steps (08:05, empty Out2), so a
            // refused save writes nothing, not even the other boxes' changes.
            EXPECT_EQ(Rows(QStringLiteral("select F_In1,F_Out2,F_CDNum,F_SBSJ,F_QJSJ from T_KQ where F_ID=%1")
                               .arg(id)),
                      QStringList{"08:05||0|7.5|0"});
        }
        // Clearing the box keeps its invalid text from causing the refusal in the next case's
        // save.
        late->clear();
    }
    QLineEdit* late = Box("txtCDNum");
    // The last paste case cleared txtSBSJ, so the stored 7.5 is put back. A fraction shown
    // unchanged is not refused.
    Box("txtSBSJ")->setText("7.5");  // the stored fraction, shown unchanged, stays
    late->selectAll();
    QTest::keyClicks(late, "12");
    EXPECT_EQ(late->text(), "12");
    boxes.Clear();
    QTest::keyClick(late, Qt::Key_F2);
    // Box 0 holds 23 and box 1 holds 5, giving 23:05. Box 6 is empty and box 7 holds 1, giving
    // 00:01. The count of 12 typed by key is accepted.
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select F_In1,F_Out2,F_CDNum,F_SBSJ from T_KQ where F_ID=%1").arg(id)),
              QStringList{"23:05|00:01|12|7.5"});
}

// The day's shift is the copy the run wrote, not a choice from a list: a shift another workstation renames
// while the editor is open (carried to the roster days, not to the days already computed) leaves the
// record's shift as computed, and the correction saves.
TEST_F(KQEditor, AShiftRenamedWhileOpenLeavesTheDaysShiftAsComputedAndTheCorrectionSaves) {
    MarchRoster();
    const int id = KQ("001", "2004-03-01", "上班", {"08:05"});
    Open(id);
    // The editor has read its record before the rename, so the rename lands while it is open.
    ASSERT_TRUE(editor->ReadStored());
    // Another workstation (the fixture's own connection) renames the shift, as its shift editor does.
    clsShift shift;
    // The shift is renamed on the fixture's connection through clsShift: look it up by key, then
    // update its name. The roster's days follow the new name, as the next check shows.
    shift.HConnect(&conn);
    shift.FKey("白班");
    QString err;
    ASSERT_EQ(shift.DoSearch(err, 0), DB_SELOK);
    shift.FName("早班");
    ASSERT_EQ(shift.Update(err, 0), DB_UPDOK) << err.toStdString();
    ASSERT_EQ(Rows("select F_D1 from T_Roster"), QStringList{"早班"});

    Box("txtNote")->setText("补卡");
    QTest::keyClick(Box("txtNote"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_FALSE(editor->isVisible());
    // The saved record keeps 白班 as computed, although the roster now says 早班.
    EXPECT_EQ(Rows(QStringLiteral("select F_Shift,F_Note,F_In1 from T_KQ where F_ID=%1").arg(id)),
              QStringList{"白班|补卡|08:05"});
}

}  // namespace
}  // namespace calcforms
