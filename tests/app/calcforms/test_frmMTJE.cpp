// The monthly statistics editor: derived boxes, what a save writes and reports, what it refuses.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "CalcFormsTest.h"
#include "calc/frmMTJE.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

// Fixture that opens one monthly statistics editor at a time. It keeps the editor in a QPointer,
// so a test that deletes the editor itself leaves a null pointer instead of a dangling one.
class MTJEditor : public FormTest {
protected:
    // Every field is assigned before show(). The first test expects the boxes to show exactly
    // these values (WK_Days 20, JB_Hours 3.5), not whatever the stored row holds. Each call
    // overwrites `editor`, so a test that opens twice deletes the previous editor first.
    frmMTJE* Open(int id) {
        auto* e = new frmMTJE;
        e->IsRaiseEvent = true;
        e->ID = id;
        e->EmpID = "001";
        e->EmpName = "张三";
        e->Dept = "生产部";
        e->TJYear = "2004";
        e->TJMonth = "5";
        e->WK_Days = 20;
        e->GX_Days = 8;
        e->QT_Days = 3;
        e->JBP_Hours = 1;
        e->JBX_Hours = 2.5f;
        e->JB_Hours = 3.5f;
        e->CD_Num = 2;
        e->Note = "旧";
        e->show();
        editor = e;
        return e;
    }
    // Looks up a named line edit on the current editor through requireChild.
    QLineEdit* Box(const char* name) { return requireChild<QLineEdit>(editor.data(), name); }
    // Returns the stored row as one '|'-joined line in the order of the select. value(0) yields an
    // empty QString once the row is gone, so comparing against a `before` taken earlier still
    // works.
    QString Row(int id) {
        return Rows(QStringLiteral(
                        "select F_Year,F_Month,F_WK_Days,F_QT_Days,F_JBP_Hours,F_JBX_Hours,F_JB_Hours,"
                        "F_CD_Num,F_Note from T_MTJ where F_ID=%1")
                        .arg(id))
            .value(0);
    }
    // The QPointer is null if the editor was already destroyed, so deleting here never frees it
    // twice.
    void TearDown() override {
        if (editor) delete editor.data();
        FormTest::TearDown();
    }
    QPointer<frmMTJE> editor;
};

// The date box joins year and month ("2004" and "5" give "20045"). The title is the one used when
// an existing ID is edited.
TEST_F(MTJEditor, ShowsStoredValuesAndRecomputesOtherDaysAndOvertime) {
    const int id = MTJ("001", 2004, 5);
    Open(id);
    EXPECT_EQ(Box("txtDate")->text(), "20045");
    EXPECT_EQ(Box("txtWKDays")->text(), "20");
    EXPECT_EQ(Box("txtYCDays")->text(), "");
    EXPECT_EQ(Box("txtQTDays")->text(), "3");
    EXPECT_EQ(Box("txtJBHours")->text(), "3.5");
    EXPECT_EQ(editor->windowTitle(), "修改统计月记录");

    struct Case {
        const char* box;
        QString text;
        const char* derived;
        QString shows;
    };
    // Other days are the month's 31 days minus the others: 31-21-8 gives 2, and 31-30-8 gives -7,
    // which is shown unclamped. Total overtime is JBP plus JBX: 4+2.5 gives 6.5.
    const Case cases[] = {{"txtWKDays", "21", "txtQTDays", "2"},
                          {"txtWKDays", "30", "txtQTDays", "-7"},
                          {"txtJBPHours", "4", "txtJBHours", "6.5"}};
    // The cases run on the same editor one after another, so each starts from the boxes the
    // previous case left.
    for (const Case& c : cases) {
        Box(c.box)->setText(c.text);
        EXPECT_EQ(Box(c.derived)->text(), c.shows) << c.box << "=" << c.text.toStdString();
    }
}

TEST_F(MTJEditor, SaveWritesTheBoxesAndReportsThem) {
    const int id = MTJ("001", 2004, 5);
    Open(id);
    // The spy is attached before any edit, so it counts only the report of the save below.
    QSignalSpy saved(editor.data(), &frmMTJE::EForEdit);
    Box("txtWKDays")->setText("21");
    // An emptied count box is stored and reported as 0, as the row and the signal checks below
    // expect.
    Box("txtCDNum")->clear();
    // The surrounding blanks are trimmed on saving while the quote inside is kept verbatim.
    Box("txtNote")->setText(" 病假'补 ");
    QTest::keyClick(Box("txtNote"), Qt::Key_F2);
    // No message box may appear on a valid save; on failure the prompts are printed to show why.
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_FALSE(editor->isVisible());
    // The other days column holds 2, recomputed from the new 21 working days (31-21-8).
    EXPECT_EQ(Row(id), "2004|5|21|2|1|2.5|3.5|0|病假'补");
    ASSERT_EQ(saved.count(), 1);
    // The single EForEdit argument carries the saved values: Days[0] holds the 21 working days,
    // Days[8] the recomputed 2 other days, and Hours[3] the 2.5 hours.
    const auto v = saved.at(0).at(0).value<MTJEditValues>();
    EXPECT_EQ(v.ID, id);
    EXPECT_EQ(v.Days[0], 21);
    EXPECT_EQ(v.Days[8], 2);
    EXPECT_FLOAT_EQ(v.Hours[3], 2.5f);
    EXPECT_EQ(v.CD_Num, 0);
    EXPECT_EQ(v.Note, "病假'补");
}

TEST_F(MTJEditor, UnchangedOrDiscardedEditsWriteNothing) {
    const int id = MTJ("001", 2004, 5, "F_Note='原'");
    const QString before = Row(id);
    Open(id);
    QSignalSpy saved(editor.data(), &frmMTJE::EForEdit);
    // F2 with nothing changed closes the editor without writing and without emitting EForEdit.
    QTest::keyClick(Box("txtWKDays"), Qt::Key_F2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(saved.count(), 0);
    // The first editor is freed before Open replaces the tracked pointer.
    delete editor.data();

    Open(id);
    Box("txtWKDays")->setText("1");
    // The queued No answers the "save changes?" question that Escape raises on a changed editor,
    // so the row must stay as it was.
    boxes.Answer(ui::vbNo);
    QTest::keyClick(Box("txtWKDays"), Qt::Key_Escape);
    EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Row(id), before);
}

TEST_F(MTJEditor, ValuesBeyondTheirRangeAreRefusedBeforeTheWrite) {
    const int id = MTJ("001", 2004, 5);
    const QString before = Row(id);
    struct Case {
        const char* box;
        const char* text;
        QString told;  // how the message starts
    };
    // A count of days goes no further than the month; the late minutes are a 32-bit sum.
    const Case cases[] = {{"txtWKDays", "40000", "正常上班必须在0到31之间，请重新输入！"},
                          {"txtWKDays", "32", "正常上班必须在0到31之间，请重新输入！"},
                          {"txtCDMinute", "99999999999", "迟到分钟必须在0到2147483647之间，请重新输入！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Open(id);
        // Clearing the recorded boxes makes the count below cover only the messages raised by this
        // save.
        boxes.Clear();
        Box(c.box)->setText(c.text);
        QTest::keyClick(Box(c.box), Qt::Key_F2);
        // Exactly one refusal is shown, the editor stays open, and the row is unchanged.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.startsWith(c.told)) << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(Row(id), before);
        // Each case needs a fresh editor, so this one is freed before the next Open.
        delete editor.data();
    }
}

// "1.5" typed into a day count: the point is told, not dropped to make 15; counts beyond the month's days
// (其他天数 would go below 0) and a pasted fraction are refused on saving; what fits is stored.
TEST_F(MTJEditor, APointAndDaysBeyondTheMonthAreToldAndNotStored) {
    const int id = MTJ("001", 2004, 5, "F_WK_Days=20,F_GX_Days=8,F_QT_Days=3");
    const QString before = Row(id);
    Open(id);
    QLineEdit* sj = Box("txtSJDays");
    sj->setFocus();
    sj->clear();
    // The point is refused as it is typed: the box keeps "1", and other days become 31-20-8-1 = 2.
    QTest::keyClicks(sj, "1.");
    ASSERT_EQ(Prompts(), QStringList{"事假天数只能输入整数（整天），不能输入小数或其他字符！"});
    EXPECT_EQ(sj->text(), "1");
    EXPECT_EQ(Box("txtQTDays")->text(), "2");
    // Hour boxes refuse a non-digit key the same way.
    QTest::keyClicks(Box("txtJBPHours"), "a");
    EXPECT_EQ(boxes.Last().prompt, "平时加班小时只能输入整数（整小时），不能输入小数或其他字符！");

    boxes.Clear();
    sj->selectAll();
    // 15 leave days give other days 31-20-8-15 = -12. The typing itself is accepted; the check
    // comes at save time.
    QTest::keyClicks(sj, "15");
    EXPECT_EQ(Box("txtQTDays")->text(), "-12");
    QTest::keyClick(sj, Qt::Key_F2);
    // The total named in the message is 20+8+15 = 43 days.
    ASSERT_EQ(Prompts(), QStringList{"各项天数合计43天，超过了2004年5月的31天（其他天数将为负数），请重新输入！"});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Row(id), before);

    boxes.Clear();
    // A paste skips the per-key check, so the box does hold "1.5" and only the save refuses it.
    QApplication::clipboard()->setText("1.5");
    sj->selectAll();
    QTest::keyClick(sj, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(sj->text(), "1.5");
    QTest::keyClick(sj, Qt::Key_F2);
    ASSERT_EQ(Prompts(), QStringList{"事假天数只能输入整数（整天），不能输入小数或其他字符！"});
    EXPECT_EQ(Row(id), before);

    boxes.Clear();
    sj->selectAll();
    // 3 days give other days 31-20-8-3 = 0, which fits, so the save writes 20|8|3|0 without a
    // message.
    QTest::keyClicks(sj, "3");
    QTest::keyClick(sj, Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select F_WK_Days,F_GX_Days,F_SJ_Days,F_QT_Days from T_MTJ where F_ID=%1").arg(id)),
              QStringList{"20|8|3|0"});
}

// A pasted text is read whole: a letter after the digits ("3x", "1l") is no count of 3 or 1, in every
// whole-number box, by the key and by the button alike; nothing is stored.
TEST_F(MTJEditor, APastedTextThatIsNoWholeNumberIsRefusedNamingTheBox) {
    const int id = MTJ("001", 2004, 5);
    const QString before = Row(id);
    struct Case {
        const char* box;
        const char* text;
        const char* told;
    };
    const Case cases[] = {
        {"txtSJDays", "3x", "事假天数只能输入整数（整天），不能输入小数或其他字符！"},
        {"txtJBPHours", "1l", "平时加班小时只能输入整数（整小时），不能输入小数或其他字符！"},
        {"txtCDNum", "2O", "迟到次数只能输入整数，不能输入小数或其他字符！"},
        {"txtZTMinute", "1.5", "早退分钟只能输入整数，不能输入小数或其他字符！"},
    };
    for (const Case& c : cases) {
        // Each pasted text is saved both by the F2 key and by the save-and-close button; both
        // paths must refuse it alike.
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.box) + (byKey ? " F2" : " 保存关闭"));
            Open(id);
            // The editor must be the active window for the Ctrl+V shortcut and for the focus check
            // at the end to hold.
            QApplication::setActiveWindow(editor.data());
            ASSERT_TRUE(QTest::qWaitForWindowActive(editor.data()));
            QLineEdit* box = Box(c.box);
            QApplication::clipboard()->setText(c.text);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(box->text(), c.text);
            // Cleared after the paste, so only the messages raised by the save are compared.
            boxes.Clear();
            if (byKey)
                QTest::keyClick(box, Qt::Key_F2);
            else
                QTest::mouseClick(requireChild<QPushButton>(editor.data(), "cmdSaveClose"), Qt::LeftButton);
            EXPECT_EQ(Prompts(), QStringList{c.told});
            EXPECT_TRUE(editor->isVisible());
            // After the refusal, focus returns to the offending box with its whole text selected.
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->selectedText(), c.text) << "the next thing typed replaces it";
            EXPECT_EQ(Row(id), before);
            delete editor.data();
        }
    }
}

TEST_F(MTJEditor, RowDeletedMeanwhileIsReportedAndTheEditorStays) {
    const int id = MTJ("001", 2004, 5);
    Open(id);
    // The row is removed behind the open editor, standing in for a deletion made elsewhere.
    Exec(QStringLiteral("delete from T_MTJ where F_ID=%1").arg(id));
    Box("txtWKDays")->setText("3");
    QTest::keyClick(Box("txtWKDays"), Qt::Key_F2);
    // One message explains that nothing was saved, and the editor stays open so the typed values
    // are not lost.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该记录已被删除，您的修改没有保存。请刷新。");
    EXPECT_EQ(boxes.Last().title, "保存提示");
    EXPECT_TRUE(editor->isVisible());
}

}  // namespace
}  // namespace calcforms
