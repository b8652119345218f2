// The daily and monthly record editors, opened from their lists by a double-click: a pasted "-5" or
// "99999999999" in any number box is refused naming the box, by F2, by the save button and by Esc answered
// 是 alike, the box comes back selected, and the record stays as it was, column by column as SQLite keeps
// it, read on the test's own connection.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "CalcFormsTest.h"
#include "calc/frmKQE.h"
#include "calc/frmMTJE.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

// The three ways a save is tried: F2 in the box, a click on the editor's cmdSaveClose button, and
// Esc with the save question answered yes in advance.
enum class Way { F2, Button, EscYes };

// One number box of an editor: its object name, the caption its refusal names, and what the range
// and sign messages are built from.
struct NumberBox {
    QString name;
    QString caption;
    QString unit;  // what the key's message says the box takes after 整数
    int most;      // the largest number it takes (told for plain digits beyond it)
};

// Reuses the list-window fixture's records, its message boxes (boxes, Prompts) and its SQL helpers
// (Rows) for both editors.
class RecordNumbers : public ListWindowsTest {
protected:
    // Every column of the row as SQLite holds it (its type shows in the quoting: 8, 8.0 and '8' differ).
    QString AsStored(const QString& table, int id) {
        QStringList columns;
        for (const QString& c : Rows(QStringLiteral("pragma table_info(%1)").arg(table)))
            columns << QStringLiteral("quote(%1)").arg(c.section(u'|', 1, 1));
        return Rows(QStringLiteral("select %1 from %2 where F_ID=%3")
                        .arg(columns.join(QStringLiteral("||'|'||")), table)
                        .arg(id))
            .value(0);
    }
    // Opens the list's only row as the user does, pastes text into box and acts; the messages told.
    template <class Editor>
    QStringList PasteAndSave(QWidget* list, grid::FlexGrid* g, const std::function<Editor*()>& opened,
                             const QString& boxName, const QString& text, Way way, QString& inBox,
                             QPointer<Editor>& editor) {
        // The model has no fixed rows, so grid row 1, the first data row, is model row 1 -
        // FixedRows(); a double-click at the centre of its column 1 opens the editor.
        const QPoint at = g->visualRect(g->model()->index(1 - g->FixedRows(), 1)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        editor = opened();
        if (!editor) {
            ADD_FAILURE() << "no editor opened from " << list->objectName().toStdString();
            return {};
        }
        // The editor is made the active window so the key clicks that follow reach it and not the
        // list.
        QApplication::setActiveWindow(editor.data());
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.data()));
        auto* box = requireChild<QLineEdit>(editor.data(), boxName);
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::clipboard()->setText(text);
        // Ctrl+A selects the box's old text so the paste replaces it wholly.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // The box keeps at most maxLength characters, so the text that actually landed is recorded
        // and the expected message is built from it, not from the pasted text.
        inBox = box->text();
        EXPECT_EQ(inBox, text.left(box->maxLength()));
        // Cleared just before acting so the returned prompts are only those the save attempt
        // raised.
        boxes.Clear();
        switch (way) {
            case Way::F2:
                QTest::keyClick(box, Qt::Key_F2);
                break;
            case Way::Button:
                QTest::mouseClick(requireChild<QPushButton>(editor.data(), "cmdSaveClose"), Qt::LeftButton);
                break;
            case Way::EscYes:
                // The yes is queued before Esc so the change question is answered and the save is
                // tried.
                boxes.Answer(ui::vbYes);
                QTest::keyClick(box, Qt::Key_Escape);
                break;
        }
        return Prompts();
    }
    // What a refused box says: the key's words for a sign (as typing "-" says), the range for digits.
    static QString Told(const NumberBox& b, const QString& inBox) {
        // Hour and minute boxes have fixed messages whatever was pasted; other boxes get the
        // integer-only message, with the unit, for a leading sign, and the range message
        // otherwise, e.g. txtWKDays with 99999999999 gives 正常上班必须在0到31之间，请重新输入！.
        if (b.most == 23) return QStringLiteral("不合法的小时数，合法的小时范围为0-23");
        if (b.most == 59) return QStringLiteral("不合法的分钟数，合法的小时范围为0-59");
        if (inBox.startsWith(u'-'))
            return QStringLiteral("%1只能输入整数%2，不能输入小数或其他字符！").arg(b.caption, b.unit);
        return QStringLiteral("%1必须在0到%2之间，请重新输入！").arg(b.caption).arg(b.most);
    }
    template <class Editor>
    void EveryBoxRefuses(QWidget* list, grid::FlexGrid* g, const std::function<Editor*()>& opened,
                         const std::vector<NumberBox>& numberBoxes, const QString& table, int id) {
        // The snapshot each refused attempt must leave unchanged; an empty one would mean the
        // record was never found.
        const QString before = AsStored(table, id);
        ASSERT_FALSE(before.isEmpty());
        const std::pair<const char*, Way> ways[] = {
            {"F2", Way::F2}, {"保存关闭", Way::Button}, {"Esc → 是", Way::EscYes}};
        // Every box is tried with both texts by all three ways, e.g. 23 daily boxes give 138
        // attempts, each on a freshly opened editor.
        for (const NumberBox& b : numberBoxes) {
            for (const QString& text : {QStringLiteral("-5"), QStringLiteral("99999999999")}) {
                for (const auto& [wayName, way] : ways) {
                    SCOPED_TRACE(QStringLiteral("%1 “%2” by %3")
                                     .arg(b.name, text, QString::fromUtf8(wayName))
                                     .toStdString());
                    QString inBox;
                    QPointer<Editor> editor;
                    const QStringList told = PasteAndSave(list, g, opened, b.name, text, way, inBox, editor);
                    ASSERT_TRUE(editor);
                    QStringList expected;
                    // Esc first asks whether to save the change, then the refusal follows.
                    if (way == Way::EscYes) expected << QStringLiteral("数据有改变，是否保存？");
                    expected << Told(b, inBox);
                    EXPECT_EQ(told, expected);
                    EXPECT_TRUE(editor->isVisible());
                    auto* box = requireChild<QLineEdit>(editor.data(), b.name);
                    EXPECT_EQ(box->text(), inBox);
                    // The refused box gets the focus back with all its text selected.
                    EXPECT_EQ(QApplication::focusWidget(), box);
                    EXPECT_EQ(box->selectedText(), inBox) << "the next thing typed replaces it";
                    EXPECT_EQ(AsStored(table, id), before);
                    // Deleting the editor lets the next double-click open a new one, which the
                    // QPointer confirms.
                    delete editor.data();
                }
            }
        }
    }
};

TEST_F(RecordNumbers, APastedSignOrTooLargeANumberIsRefusedNamingTheBoxByEveryWayToSave) {
    // A daily record with set counts, hours and note, so that a refused save that wrote anything
    // would change the snapshot.
    const int day = KQ("001", "2004-03-01", "上班", {"08:05", "17:00"},
                       "F_CDNum=1, F_CDMinute=5, F_SBSJ=7.5, F_QJSJ=0.5, F_Note='原'");
    const int month =
        MTJ("001", 2004, 3,
            "F_WK_Days=20, F_GX_Days=8, F_QT_Days=3, F_JBP_Hours=2.5, F_JB_Hours=2.5, F_CD_Num=2");

    std::vector<NumberBox> daily;
    const char* const times[8] = {"上班1", "下班1", "上班2",    "下班2",
                                  "上班3", "下班3", "加班上班", "加班下班"};
    // The 16 time boxes are hour and minute pairs for 8 times: i / 2 picks the caption and an odd
    // i is the minute box, e.g. txtTime_5 is 下班2's minutes, up to 59.
    for (int i = 0; i < 16; ++i)
        daily.push_back({QStringLiteral("txtTime_%1").arg(i), QString::fromUtf8(times[i / 2]), QString(),
                         i % 2 ? 59 : 23});
    // Daily counts take up to 32767 and their messages name no unit.
    for (const auto& [box, caption] :
         {std::pair{"txtCDNum", "迟到次数"}, std::pair{"txtCDMinute", "迟到分钟"},
          std::pair{"txtZTNum", "早退次数"}, std::pair{"txtZTMinute", "早退分钟"}})
        daily.push_back({QString::fromLatin1(box), QString::fromUtf8(caption), QString(), 32767});
    for (const auto& [box, caption] : {std::pair{"txtSBSJ", "上班小时"}, std::pair{"txtJBHours", "加班小时"},
                                       std::pair{"txtQJSJ", "请假小时"}})
        daily.push_back(
            {QString::fromLatin1(box), QString::fromUtf8(caption), QStringLiteral("（整小时）"), 32767});

    kq = new frmKQ;
    kq->show();
    // The filter leaves one data row under the header, so grid row 1 is the record the attempts
    // open.
    kq->DoRefreshWith(" F_EmpID='001' ");
    ASSERT_EQ(kq->Grid()->Rows(), 2);
    EveryBoxRefuses<frmKQE>(
        kq, kq->Grid(), [this] { return kq->Editor(); }, daily, "T_KQ", day);

    // March has 31 days: no count of days goes beyond them.
    std::vector<NumberBox> monthly;
    // Counts of days take whole days, up to 31.
    for (const auto& [box, caption] :
         {std::pair{"txtWKDays", "正常上班"}, std::pair{"txtYCDays", "异常出勤"},
          std::pair{"txtGXDays", "公休天数"}, std::pair{"txtXJDays", "休假天数"},
          std::pair{"txtCCDays", "出差天数"}, std::pair{"txtKGDays", "旷工天数"},
          std::pair{"txtBJDays", "病假天数"}, std::pair{"txtSJDays", "事假天数"}})
        monthly.push_back(
            {QString::fromLatin1(box), QString::fromUtf8(caption), QStringLiteral("（整天）"), 31});
    for (const auto& [box, caption] :
         {std::pair{"txtWKHours", "总工作小时数"}, std::pair{"txtQJHours", "请假小时"},
          std::pair{"txtJBPHours", "平时加班小时"}, std::pair{"txtJBXHours", "公休加班小时"}})
        monthly.push_back(
            {QString::fromLatin1(box), QString::fromUtf8(caption), QStringLiteral("（整小时）"), 32767});
    // Monthly counts take up to 2147483647, unlike the daily counts.
    for (const auto& [box, caption] :
         {std::pair{"txtCDNum", "迟到次数"}, std::pair{"txtCDMinute", "迟到分钟"},
          std::pair{"txtZTNum", "早退次数"}, std::pair{"txtZTMinute", "早退分钟"}})
        monthly.push_back({QString::fromLatin1(box), QString::fromUtf8(caption), QString(), 2147483647});

    mtj = new frmMTJ;
    mtj->show();
    // The year and month filter likewise leaves the one monthly record as grid row 1.
    mtj->DoRefreshWith(" F_Year=2004 and F_Month=3");
    ASSERT_EQ(mtj->Grid()->Rows(), 2);
    EveryBoxRefuses<frmMTJE>(
        mtj, mtj->Grid(), [this] { return mtj->Editor(); }, monthly, "T_MTJ", month);
}

}  // namespace
}  // namespace calcforms
