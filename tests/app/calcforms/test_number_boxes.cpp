// Every box read as a number takes its whole text or tells the user it is no number, naming the box: never
// its leading digits ("1l" is no January, "2O26" no year 2, "3x" no 3), never a number beyond the box's
// range or its column (a pasted "-5" or "99999", a minute of 75 moved to 59). Each window's ways to act on
// the boxes (its key, its button, Esc answered 是) read them the same way, so they store, build or run the
// same thing or refuse with the same message. What was stored is read on the test's own connection.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "CalcFormsTest.h"
#include "calc/frmKQE.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJE.h"
#include "calc/frmMake.h"
#include "calc/modCalcWindows.h"
#include "reference/frmShfE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "shell/frmSql.h"
#include "shell/modForms.h"
#include "support/MenuPaste.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "terminals/frmKQJE.h"
#include "ui/DateBox.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

const QString kChanged = QStringLiteral("数据有改变，是否保存？");

// The six texts a user gets into a number box by a slip or a paste.
const char* const kTexts[] = {"1l", "2O26", "3x", "-5", "99999", "75"};

enum class Way { Key, Button, EscYes };

struct Path {
    const char* name;
    Way way;
    Qt::Key key = Qt::Key_unknown;  // Way::Key: pressed in the box (with Alt for a mnemonic)
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* button = nullptr;  // Way::Button
};

struct NumberBoxCase {
    const char* window;
    const char* box;
    std::function<QWidget*()> open;  // the window, shown, every other entry valid
    std::vector<Path> paths;
    std::function<QString(const QString&)> told;  // the message for a text the box refuses
    std::map<QString, QString> accepted;          // text → what it gives (the rest is refused)
    std::pair<QString, QString> good;             // a plain valid text and what it gives
    const char* clear;                            // SQL that empties what the window stores
    std::function<QString(QWidget*)> done;        // what was stored, built or run; empty: nothing
    const char* keyBox = nullptr;                 // where the key is pressed, when not in the box itself
    std::vector<QString> more = {};               // texts tried besides kTexts and the good one
    bool menuPaste = false;                       // pasted from the context menu: any key opens a picker
};

// The good text of a box with a blank at either end, a wide one (an input method's) or a no-break one.
std::vector<QString> Blanked(const QString& text) {
    return {text + QStringLiteral("\u3000"), QStringLiteral("\u3000") + text,
            QStringLiteral("\u00a0") + text};
}

class NumberBoxes : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WindowsOverMarch();
        KQ("001", "2004-03-01", "上班", {"08:01"});
    }
    void TearDown() override {
        for (const char* name : {"frmKQ", "frmMTJ", "frmCalSu"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        FormTest::TearDown();
    }
    static void TypeOver(QWidget* w, const char* name, const QString& text) {
        testsupport::TypeOver(w, name, text);
    }
    // As a user pastes over the whole text: a click into the box, Ctrl+A, Ctrl+V (a digit box's key filter
    // lets the keys pass); or, where any key in the box opens a picker, from the box's own menu (全选, then
    // 粘贴). The box takes the text without the blanks at its ends, then as much of it as it holds (a time
    // box two characters).
    static void Paste(QLineEdit* box, const QString& text, bool byMenu = false) {
        if (byMenu) {
            testsupport::PasteByMenu(box, text);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        }
        ASSERT_EQ(box->text(), vb::TrimKeyBlanks(text).left(box->maxLength()));
    }
    // A window's ways to save: its key, its button, Esc answered 是.
    static std::vector<Path> SavePaths() {
        return {{"F2", Way::Key, Qt::Key_F2},
                {"保存关闭", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdSaveClose"},
                {"Esc → 是", Way::EscYes}};
    }
    static std::function<QString(const QString&)> Fixed(const QString& message) {
        return [message](const QString&) { return message; };
    }
    // What was stored: the rows sql reads on the test's own connection.
    std::function<QString(QWidget*)> Stored(const QString& sql) {
        return [this, sql](QWidget*) { return Rows(sql).join(','); };
    }
    // Every case × kTexts, its own further texts and its good text × each of its paths: the text pasted
    // (by Ctrl+V unless the case says otherwise) is taken as what it gives, or refused with the case's
    // message, the box keeping it selected, nothing stored, built or run.
    void TryEveryWay(const std::vector<NumberBoxCase>& cases);
    static QWidget* Shown(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

void NumberBoxes::TryEveryWay(const std::vector<NumberBoxCase>& cases) {
    for (const NumberBoxCase& c : cases) {
        std::vector<QString> texts(std::begin(kTexts), std::end(kTexts));
        texts.insert(texts.end(), c.more.begin(), c.more.end());
        texts.push_back(c.good.first);
        for (const Path& p : c.paths) {
            for (const QString& text : texts) {
                SCOPED_TRACE(QStringLiteral("%1 %2 “%3” by %4")
                                 .arg(c.window, c.box, text, QString::fromUtf8(p.name))
                                 .toStdString());
                if (*c.clear) Exec(QString::fromUtf8(c.clear));
                QPointer<QWidget> w = c.open();
                ASSERT_TRUE(w);
                auto* box = requireChild<QLineEdit>(w, c.box);
                Paste(box, text, c.menuPaste);
                const QString inBox = box->text();
                boxes.Clear();
                switch (p.way) {
                    case Way::Key:
                        QTest::keyClick(c.keyBox ? requireChild<QLineEdit>(w, c.keyBox) : box, p.key,
                                        p.modifiers);
                        break;
                    case Way::Button:
                        QTest::mouseClick(requireChild<QPushButton>(w, p.button), Qt::LeftButton);
                        break;
                    case Way::EscYes:
                        boxes.Answer(ui::vbYes);
                        QTest::keyClick(box, Qt::Key_Escape);
                        break;
                }
                // A mnemonic clicks its button a moment later.
                if (p.modifiers & Qt::AltModifier) {
                    EXPECT_TRUE(
                        QTest::qWaitFor([&] { return boxes.Count() > 0 || !c.done(w).isEmpty(); }, 3000));
                }
                const auto ok = c.good.first == text     ? std::optional(c.good.second)
                                : c.accepted.count(text) ? std::optional(c.accepted.at(text))
                                                         : std::nullopt;
                QStringList expected;
                if (p.way == Way::EscYes) expected << kChanged;
                if (!ok) expected << c.told(inBox);
                EXPECT_EQ(Prompts(), expected);
                if (ok) {
                    EXPECT_EQ(c.done(w), *ok);
                } else {
                    EXPECT_EQ(c.done(w), QString()) << "nothing stored, built or run";
                    ASSERT_TRUE(w);
                    EXPECT_TRUE(w->isVisible());
                    EXPECT_EQ(box->text(), inBox) << "the box keeps what the user typed";
                    // The next thing typed replaces it.
                    EXPECT_EQ(QApplication::focusWidget(), box);
                    EXPECT_EQ(box->selectedText(), inBox);
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                for (const char* list : {"frmKQ", "frmMTJ"})
                    if (QWidget* l = forms::Existing(QString::fromLatin1(list))) delete l;
                if (w) delete w.data();
            }
        }
    }
}

TEST_F(NumberBoxes, EveryWayToActTakesTheWholeTextOrRefusesNamingTheBox) {
    const std::vector<Path> save = SavePaths();
    const std::vector<Path> run = {{"F2", Way::Key, Qt::Key_F2},
                                   {"确定", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdSaveClose"}};
    const std::vector<Path> card = {{"Alt+E", Way::Key, Qt::Key_E, Qt::AltModifier},
                                    {"统计", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdGetReport"}};
    const std::vector<Path> query = {{"F5", Way::Key, Qt::Key_F5},
                                     {"执行", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdExecute"}};
    const QString year = ui::LoadResString(1451), month = ui::LoadResString(1452);

    auto monthly = [this] {
        QWidget* w = Shown(forms::Instance(QStringLiteral("frmCalSu"), nullptr));
        TypeOver(w, "txtYear", "2004");
        TypeOver(w, "txtMonth", "3");
        return w;
    };
    auto cardWindow = [this] {
        QWidget* w = Shown(new frmMCard);
        TypeOver(w, "txtEmpID", "001");
        TypeOver(w, "txtYear", "2004");
        TypeOver(w, "txtMonth", "3");
        return w;
    };
    auto cardBuilt = [](QWidget* w) {
        const grid::FlexGrid* g = static_cast<frmMCard*>(w)->Grid();
        return g->Rows() > 1 ? QStringLiteral("%1|%2").arg(g->Rows() - 1).arg(g->TextMatrix(1, 1))
                             : QString();
    };
    // The card dialog's year box opens the year picker on any key: the year is pasted.
    auto cardDialog = [this] {
        QWidget* w = Shown(new frmMake);
        TypeOver(w, "txtEmpID", "001");
        Paste(requireChild<QLineEdit>(w, "txtYear"), "2004", true);
        TypeOver(w, "txtMonth", "3");
        return w;
    };
    auto cardChosen = [](QWidget* w) {
        const auto* d = static_cast<frmMake*>(w);
        return d->IsOK ? QStringLiteral("%1|%2").arg(d->RetYear).arg(d->RetMonth) : QString();
    };
    const QString limitNotWhole = QStringLiteral("迟到限制只能输入整数，不能输入小数、字母或其他字符！");
    const QString limitBeyond = QStringLiteral("迟到限制必须在0到32767之间，请重新输入！");

    std::vector<NumberBoxCase> cases = {
        {"统计月报表",
         "txtMonth",
         monthly,
         run,
         Fixed(month),
         {},
         {"3", "2004|3"},
         "delete from T_MTJ",
         Stored("select distinct F_Year||'|'||F_Month from T_MTJ")},
        {"统计月报表",
         "txtYear",
         monthly,
         run,
         Fixed(year),
         {},
         {"2004", "2004|3"},
         "delete from T_MTJ",
         Stored("select distinct F_Year||'|'||F_Month from T_MTJ")},
        {"个人月报表",
         "txtYear",
         cardWindow,
         card,
         Fixed(year),
         {{"75", "31|"}},
         {"2004", "31|08:01"},
         "",
         cardBuilt},
        {"个人月报表", "txtMonth", cardWindow, card, Fixed(month), {}, {"3", "31|08:01"}, "", cardBuilt},
        {"考勤卡",
         "txtYear",
         cardDialog,
         run,
         Fixed(year),
         {{"75", "75|3"}},
         {"2004", "2004|3"},
         "",
         cardChosen,
         "txtMonth",
         {},
         true},
        {"考勤卡", "txtMonth", cardDialog, run, Fixed(month), {}, {"3", "2004|3"}, "", cardChosen},
        {"查询",
         "txtNumeric",
         [] {
             auto* d = new frmSql;
             d->QueryKind = QK_BJ;
             Shown(d);
             auto* fields = requireChild<grid::FlexGrid>(d, "msfConItem");
             for (int r = 0; r < fields->Rows(); ++r) {
                 if (fields->TextMatrix(r, 0) != QStringLiteral("每天统计小时数")) continue;
                 const QModelIndex index = fields->Model()->index(fields->Model()->ToViewRow(r), 0);
                 fields->scrollTo(index);
                 QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   fields->visualRect(index).center());
             }
             EXPECT_EQ(requireChild<QLabel>(d, "lblName")->text(), "每天统计小时数");
             requireChild<QRadioButton>(d, "optEqual")->click();
             return static_cast<QWidget*>(d);
         },
         query,
         [](const QString& text) {
             return QStringLiteral("每天统计小时数的值“%1”不是数字，请重新输入！").arg(text);
         },
         {{"-5", "F_Hour=-5"}, {"99999", "F_Hour=99999"}, {"75", "F_Hour=75"}},
         {"8", "F_Hour=8"},
         "",
         [](QWidget* w) {
             const auto* d = static_cast<frmSql*>(w);
             const auto* had = requireChild<grid::FlexGrid>(w, "msfHad");
             QStringList sql;
             for (int r = had->FixedRows(); r < had->Rows(); ++r) sql << had->TextMatrix(r, 5);
             return d->IsExecuted ? sql.join(" and ") : QString();
         }},
        {"班次",
         "txtLimit_2",
         [this] {
             QWidget* w = Shown(new frmShfE);
             TypeOver(w, "txtName", "早");
             return w;
         },
         save,
         // A sign is no number a box of 0 and up takes, as its key tells it; digits beyond, out of range,
         // beyond what any integer holds too.
         [&](const QString& text) { return text.startsWith("99999") ? limitBeyond : limitNotWhole; },
         {{"75", "早|75"}},
         {"5", "早|5"},
         "delete from T_Shift where F_Name<>'白班'",
         Stored("select F_Name||'|'||F_LimitCD from T_Shift where F_Name<>'白班'"),
         nullptr,
         {QStringLiteral("99999999999")}},
        {"考勤机",
         "txtAddress",
         [this] {
             QWidget* w = Shown(new frmKQJE);
             TypeOver(w, "txtName", "一号机");
             return w;
         },
         save,
         // A number outside 1..255 is told as one; a text that is none (a sign too), as no number; blanks
         // alone, a wide one too, as no address.
         [](const QString& text) {
             if (vb::TrimKeyBlanks(text).isEmpty()) return QStringLiteral("考勤机地址码不能为空！");
             return text == "99999"
                        ? QStringLiteral("考勤机地址码应在1到255之间！")
                        : QStringLiteral("考勤机地址码只能输入整数，不能输入小数、字母或其他字符！");
         },
         {{"75", "一号机|75"}},
         {"200", "一号机|200"},
         "delete from T_KQJ",
         Stored("select F_Name||'|'||F_Address from T_KQJ"),
         nullptr,
         {QStringLiteral("\u3000")}},
    };

    // The daily and monthly record editors, on a record of their own that each step stores anew: a count,
    // minute, hour or day box takes a whole number from 0 to what its column holds (a count of days no more
    // than the month's); a sign, letter or point is told as the key tells it, digits beyond by the range.
    const char* const dayRow =
        "insert or replace into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1) "
        "values(100,'001','张三','生产部','2004-03-01','上班','白班','08:01')";
    const char* const monthRow =
        "insert or replace into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept) "
        "values(100,2004,3,'001','张三','生产部')";
    auto editor = [](auto* e) {
        e->ID = 100;
        EXPECT_TRUE(e->ReadStored());
        return Shown(e);
    };
    auto told = [](const QString& caption, const QString& unit, int most) {
        return [=](const QString& text) {
            const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
            return digits ? QStringLiteral("%1必须在0到%2之间，请重新输入！").arg(caption).arg(most)
                          : QStringLiteral("%1只能输入整数%2，不能输入小数或其他字符！").arg(caption, unit);
        };
    };
    struct RecordBox {
        bool daily;
        const char* box;
        const char* column;
        const char* caption;
        const char* unit;
        int most;
    };
    const RecordBox recordBoxes[] = {
        {true, "txtCDNum", "F_CDNum", "迟到次数", "", 32767},
        {true, "txtCDMinute", "F_CDMinute", "迟到分钟", "", 32767},
        {true, "txtZTNum", "F_ZTNum", "早退次数", "", 32767},
        {true, "txtZTMinute", "F_ZTMinute", "早退分钟", "", 32767},
        {true, "txtSBSJ", "F_SBSJ", "上班小时", "（整小时）", 32767},
        {true, "txtJBHours", "F_JBHours", "加班小时", "（整小时）", 32767},
        {true, "txtQJSJ", "F_QJSJ", "请假小时", "（整小时）", 32767},
        {false, "txtWKDays", "F_WK_Days", "正常上班", "（整天）", 31},
        {false, "txtYCDays", "F_YC_Days", "异常出勤", "（整天）", 31},
        {false, "txtGXDays", "F_GX_Days", "公休天数", "（整天）", 31},
        {false, "txtXJDays", "F_XJ_Days", "休假天数", "（整天）", 31},
        {false, "txtCCDays", "F_CC_Days", "出差天数", "（整天）", 31},
        {false, "txtKGDays", "F_KG_Days", "旷工天数", "（整天）", 31},
        {false, "txtBJDays", "F_BJ_Days", "病假天数", "（整天）", 31},
        {false, "txtSJDays", "F_SJ_Days", "事假天数", "（整天）", 31},
        {false, "txtWKHours", "F_WK_Hours", "总工作小时数", "（整小时）", 32767},
        {false, "txtQJHours", "F_QJ_Hours", "请假小时", "（整小时）", 32767},
        {false, "txtJBPHours", "F_JBP_Hours", "平时加班小时", "（整小时）", 32767},
        {false, "txtJBXHours", "F_JBX_Hours", "公休加班小时", "（整小时）", 32767},
        {false, "txtCDNum", "F_CD_Num", "迟到次数", "", 2147483647},
        {false, "txtCDMinute", "F_CD_Minute", "迟到分钟", "", 2147483647},
        {false, "txtZTNum", "F_ZT_Num", "早退次数", "", 2147483647},
        {false, "txtZTMinute", "F_ZT_Minute", "早退分钟", "", 2147483647},
    };
    for (const RecordBox& b : recordBoxes) {
        std::map<QString, QString> accepted;
        for (const QString& text : {QStringLiteral("75"), QStringLiteral("99999")})
            if (text.toInt() <= b.most) accepted[text] = text;
        const QString table = b.daily ? QStringLiteral("T_KQ") : QStringLiteral("T_MTJ");
        cases.push_back({b.daily ? "修改考勤记录" : "修改统计月记录",
                         b.box,
                         b.daily ? std::function<QWidget*()>([=] { return editor(new frmKQE); })
                                 : std::function<QWidget*()>([=] { return editor(new frmMTJE); }),
                         save,
                         told(QString::fromUtf8(b.caption), QString::fromUtf8(b.unit), b.most),
                         accepted,
                         {"3", "3"},
                         b.daily ? dayRow : monthRow,
                         Stored(QStringLiteral("select %1 from %2 where F_ID=100 and %1<>0")
                                    .arg(QString::fromLatin1(b.column), table))});
    }
    // A time box of the daily record reads through the hour and minute checks every window shares.
    cases.push_back({"修改考勤记录",
                     "txtTime_0",
                     [=] { return editor(new frmKQE); },
                     save,
                     Fixed(QStringLiteral("不合法的小时数，合法的小时范围为0-23")),
                     {},
                     {"9", "09:01"},
                     dayRow,
                     Stored("select F_In1 from T_KQ where F_ID=100 and F_In1<>'08:01'")});
    cases.push_back({"修改考勤记录",
                     "txtTime_1",
                     [=] { return editor(new frmKQE); },
                     save,
                     Fixed(QStringLiteral("不合法的分钟数，合法的小时范围为0-59")),
                     {},
                     {"30", "08:30"},
                     dayRow,
                     Stored("select F_In1 from T_KQ where F_ID=100 and F_In1<>'08:01'")});

    TryEveryWay(cases);
}

// Every number and time box of the registers' entries (leave, overtime in either way of counting, field
// work) and of a swipe by hand, each text pasted by Ctrl+V as a user pastes, saved by F2, the save button
// and Esc answered 是: a number with a blank at either end, a wide one too, is stored as that number; a box
// of blanks alone is an empty box (an hour or minute of 0; hours as an empty box gives them); anything else
// is refused naming the box for what it is, a sign, point or letter as the key tells it, digits beyond the
// box as out of range, and nothing is stored.
TEST_F(NumberBoxes, EveryRegisterBoxTakesANumberBetweenBlanksAndRefusesTheRestForWhatItIs) {
    const QString hour = QStringLiteral("不合法的小时数，合法的小时范围为0-23");
    const QString minute = QStringLiteral("不合法的分钟数，合法的小时范围为0-59");
    const QString blank = QStringLiteral("\u3000");
    // An entry that saves as it stands: employee 001 on 2004-03-02, 8:00 to 17:00, 3 hours, an approver.
    const auto entry = [this](RegisterEditor* w, bool recheck = false) {
        Shown(w);
        if (recheck) QTest::mouseClick(requireChild<QRadioButton>(w, "optCheck"), Qt::LeftButton);
        testsupport::FillRegisterEntry(w);
        requireChild<QComboBox>(w, "cboRatify")->setCurrentText("王经理");
        return static_cast<QWidget*>(w);
    };
    const auto leave = [=] {
        auto* f = new frmJiaQE;
        f->LeaveKind = QK_SJ;
        return entry(f);
    };
    const auto swipe = [this] {
        QWidget* w = Shown(new frmShou);
        TypeOver(w, "txtEmpID", "001");
        return w;
    };
    // An hours box's refusals: blanks alone where it must hold hours, digits beyond its most, and anything
    // else as its key tells it.
    const auto hours = [](const QString& notWhole, const QString& beyond, const QString& empty) {
        return [=](const QString& text) {
            if (vb::TrimKeyBlanks(text).isEmpty()) return empty;
            return ui::IsWholeNumberText(text, 0) ? beyond : notWhole;
        };
    };
    const auto leaveHours =
        hours(QStringLiteral("每天统计小时只能输入整数（整小时），不能输入小数或其他字符！"),
              QStringLiteral("每天统计小时不能大于24，请重新输入！"),
              QStringLiteral("每天统计小时不能为空，请输入！"));
    const auto overtimeHours = hours(
        QStringLiteral("加班小时数只能输入整数（整小时），不能输入小数或其他字符！"),
        QStringLiteral("加班小时数不能大于32767，请重新输入！"), QStringLiteral("请输入指定加班小时数"));

    struct Box {
        const char* window;
        std::function<QWidget*()> open;
        const char* box;
        std::function<QString(const QString&)> told;
        std::pair<QString, QString> good;  // a one-digit number and what is stored for it
        std::optional<QString> ifBlank;    // what blanks alone store; none: refused as told
        std::map<QString, QString> accepted;
        const char* clear;
        const char* stored;
    };
    const char* const leaveRow = "select F_TimeFr||'-'||F_TimeTo||'|'||F_Hour from T_SJ";
    const char* const overtimeRow =
        "select F_TimeFr||'-'||F_TimeTo||'|'||F_JBHours||'|'||F_KQCheck from T_JB";
    const char* const fieldRow = "select F_TimeFr||'-'||F_TimeTo from T_WQ";
    const char* const swipeRow = "select F_EmpID||'|'||F_Time from T_Trans";
    const auto byHours = [=] { return entry(new frmJBanE); };
    const auto recheck = [=] { return entry(new frmJBanE, true); };
    const auto field = [=] { return entry(new frmWQinE); };
    const Box boxes_[] = {
        {"请假",
         leave,
         "txtTime_0",
         Fixed(hour),
         {"9", "09:00-17:00|3"},
         "00:00-17:00|3",
         {},
         "delete from T_SJ",
         leaveRow},
        {"请假",
         leave,
         "txtTime_1",
         Fixed(minute),
         {"5", "08:05-17:00|3"},
         "08:00-17:00|3",
         {},
         "delete from T_SJ",
         leaveRow},
        {"请假",
         leave,
         "txtTime_2",
         Fixed(hour),
         {"9", "08:00-09:00|3"},
         {},
         {},
         "delete from T_SJ",
         leaveRow},
        {"请假",
         leave,
         "txtTime_3",
         Fixed(minute),
         {"5", "08:00-17:05|3"},
         "08:00-17:00|3",
         {},
         "delete from T_SJ",
         leaveRow},
        {"请假", leave, "txtHour", leaveHours, {"8", "08:00-17:00|8"}, {}, {}, "delete from T_SJ", leaveRow},
        {"加班（指定小时数）",
         byHours,
         "txtTime_0",
         Fixed(hour),
         {"9", "09:00-|3|0"},
         "00:00-|3|0",
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（指定小时数）",
         byHours,
         "txtTime_1",
         Fixed(minute),
         {"5", "08:05-|3|0"},
         "08:00-|3|0",
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（指定小时数）",
         byHours,
         "txtHour",
         overtimeHours,
         {"8", "08:00-|8|0"},
         {},
         {{"75", "08:00-|75|0"}},
         "delete from T_JB",
         overtimeRow},
        {"加班（复核）",
         recheck,
         "txtTime_0",
         Fixed(hour),
         {"9", "09:00-17:00|3|1"},
         "00:00-17:00|3|1",
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（复核）",
         recheck,
         "txtTime_1",
         Fixed(minute),
         {"5", "08:05-17:00|3|1"},
         "08:00-17:00|3|1",
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（复核）",
         recheck,
         "txtTime_2",
         Fixed(hour),
         {"9", "08:00-09:00|3|1"},
         {},
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（复核）",
         recheck,
         "txtTime_3",
         Fixed(minute),
         {"5", "08:00-17:05|3|1"},
         "08:00-17:00|3|1",
         {},
         "delete from T_JB",
         overtimeRow},
        {"加班（复核）",
         recheck,
         "txtHour",
         overtimeHours,
         {"8", "08:00-17:00|8|1"},
         "08:00-17:00|0|1",
         {{"75", "08:00-17:00|75|1"}},
         "delete from T_JB",
         overtimeRow},
        {"外勤",
         field,
         "txtTime_0",
         Fixed(hour),
         {"9", "09:00-17:00"},
         "00:00-17:00",
         {},
         "delete from T_WQ",
         fieldRow},
        {"外勤",
         field,
         "txtTime_1",
         Fixed(minute),
         {"5", "08:05-17:00"},
         "08:00-17:00",
         {},
         "delete from T_WQ",
         fieldRow},
        {"外勤", field, "txtTime_2", Fixed(hour), {"9", "08:00-09:00"}, {}, {}, "delete from T_WQ", fieldRow},
        {"外勤",
         field,
         "txtTime_3",
         Fixed(minute),
         {"5", "08:00-17:05"},
         "08:00-17:00",
         {},
         "delete from T_WQ",
         fieldRow},
        {"手工输入刷卡记录",
         swipe,
         "txtTime_0",
         Fixed(hour),
         {"9", "001|09:00"},
         "001|00:00",
         {},
         "delete from T_Trans",
         swipeRow},
        {"手工输入刷卡记录",
         swipe,
         "txtTime_1",
         Fixed(minute),
         {"5", "001|08:05"},
         "001|08:00",
         {},
         "delete from T_Trans",
         swipeRow},
    };
    std::vector<NumberBoxCase> cases;
    for (const Box& b : boxes_) {
        std::map<QString, QString> accepted = b.accepted;
        std::vector<QString> more = Blanked(b.good.first);
        for (const QString& text : more) accepted[text] = b.good.second;
        // An end hour of 0 would come before the start, refused for that: no box of an end hour is tried
        // with blanks alone.
        if (QString::fromLatin1(b.box) != "txtTime_2") {
            more.push_back(blank);
            if (b.ifBlank) accepted[blank] = *b.ifBlank;
        }
        cases.push_back({b.window, b.box, b.open, SavePaths(), b.told, accepted, b.good, b.clear,
                         Stored(QString::fromLatin1(b.stored)), nullptr, more});
    }
    TryEveryWay(cases);
}

// A number pasted or given by an input method with a blank before it, a wide one too, passes the box's
// check as that number: what is stored is that number, never 0 read past the blank. A paste leaves the blank
// out; what an input method gives stays in the box as given until the save reads it.
TEST_F(NumberBoxes, ANumberTakenWithABlankBeforeItIsStoredAsThatNumber) {
    Exec(
        "insert or replace into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1) "
        "values(100,'001','张三','生产部','2004-03-01','上班','白班','08:01')");
    Exec(
        "insert or replace into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept) "
        "values(100,2004,3,'001','张三','生产部')");
    auto editor = [](auto* e) {
        e->ID = 100;
        EXPECT_TRUE(e->ReadStored());
        return Shown(e);
    };
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        const char* box;
        const char* stored;  // the box's column as stored
        const char* three;   // that column holding 3
    } cases[] = {
        {"迟到次数", [&] { return editor(new frmKQE); }, "txtCDNum",
         "select F_CDNum from T_KQ where F_ID=100", "3"},
        {"请假小时", [&] { return editor(new frmKQE); }, "txtQJSJ", "select F_QJSJ from T_KQ where F_ID=100",
         "3"},
        // A month's other days are what its days leave: 31 less the 3 days of leave.
        {"事假天数", [&] { return editor(new frmMTJE); }, "txtSJDays",
         "select F_SJ_Days||'|'||F_QT_Days from T_MTJ where F_ID=100", "3.0|28.0"},
        {"月迟到次数", [&] { return editor(new frmMTJE); }, "txtCDNum",
         "select F_CD_Num from T_MTJ where F_ID=100", "3"},
        {"迟到限制",
         [this] {
             QWidget* w = Shown(new frmShfE);
             TypeOver(w, "txtName", "早");
             return w;
         },
         "txtLimit_2", "select F_LimitCD from T_Shift where F_Name='早'", "3"},
        // A time's hour and minute boxes, in a record editor and a register's.
        {"上班1的小时", [&] { return editor(new frmKQE); }, "txtTime_0",
         "select F_In1 from T_KQ where F_ID=100", "03:01"},
        {"手工刷卡的分钟",
         [this] {
             QWidget* w = Shown(new frmShou);
             TypeOver(w, "txtEmpID", "001");
             return w;
         },
         "txtTime_1", "select F_EmpID||'|'||F_Time from T_Trans", "001|08:03"},
    };
    for (const auto& c : cases) {
        for (const QString& blank :
             {QStringLiteral(" "), QStringLiteral("\u3000"), QStringLiteral("\u00a0")}) {
            for (const bool pasted : {true, false}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 “%2” %3")
                        .arg(QString::fromUtf8(c.name), blank,
                             pasted ? QStringLiteral("pasted") : QStringLiteral("by an input method"))
                        .toStdString());
                Exec("delete from T_Shift where F_Name<>'白班'");
                Exec("delete from T_Trans");
                QPointer<QWidget> w = c.open();
                ASSERT_TRUE(w);
                auto* box = requireChild<QLineEdit>(w, c.box);
                if (pasted) {
                    Paste(box, blank + QStringLiteral("3"));
                } else {
                    QTest::mouseClick(box, Qt::LeftButton);
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    testsupport::CommitText(box, blank + QStringLiteral("3"));
                    ASSERT_EQ(box->text(), blank + QStringLiteral("3"));
                }
                boxes.Clear();
                QTest::keyClick(box, Qt::Key_F2);
                EXPECT_EQ(Prompts(), QStringList());
                const QStringList rows = Rows(QString::fromUtf8(c.stored));
                ASSERT_EQ(rows.size(), 1);
                EXPECT_EQ(rows[0], QString::fromUtf8(c.three));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (w) delete w.data();
            }
        }
    }
}

}  // namespace
}  // namespace calcforms
