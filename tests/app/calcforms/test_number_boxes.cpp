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

#include "CalcFormsTest.h"
#include "calc/frmKQE.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJE.h"
#include "calc/frmMake.h"
#include "calc/modCalcWindows.h"
#include "reference/frmShfE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "shell/frmSql.h"
#include "shell/modForms.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "terminals/frmKQJE.h"
#include "ui/DateBox.h"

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
};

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
    // As the box's context menu pastes: over the whole text, past any key filter, as much as the box
    // holds (a time box takes two digits).
    static void Paste(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::clipboard()->setText(text);
        box->selectAll();
        box->paste();
        ASSERT_EQ(box->text(), text.left(box->maxLength()));
    }
    static QWidget* Shown(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(NumberBoxes, EveryWayToActTakesTheWholeTextOrRefusesNamingTheBox) {
    const std::vector<Path> save = {
        {"F2", Way::Key, Qt::Key_F2},
        {"保存关闭", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdSaveClose"},
        {"Esc → 是", Way::EscYes}};
    const std::vector<Path> run = {{"F2", Way::Key, Qt::Key_F2},
                                   {"确定", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdSaveClose"}};
    const std::vector<Path> card = {{"Alt+E", Way::Key, Qt::Key_E, Qt::AltModifier},
                                    {"统计", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdGetReport"}};
    const std::vector<Path> query = {{"F5", Way::Key, Qt::Key_F5},
                                     {"执行", Way::Button, Qt::Key_unknown, Qt::NoModifier, "cmdExecute"}};
    auto fixed = [](const QString& message) { return [message](const QString&) { return message; }; };
    auto stored = [this](const QString& sql) {
        return [this, sql](QWidget*) { return Rows(sql).join(','); };
    };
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
        Paste(requireChild<QLineEdit>(w, "txtYear"), "2004");
        TypeOver(w, "txtMonth", "3");
        return w;
    };
    auto cardChosen = [](QWidget* w) {
        const auto* d = static_cast<frmMake*>(w);
        return d->IsOK ? QStringLiteral("%1|%2").arg(d->RetYear).arg(d->RetMonth) : QString();
    };
    auto register_ = [this](RegisterEditor* w) {
        Shown(w);
        testsupport::FillRegisterEntry(w);
        requireChild<QComboBox>(w, "cboRatify")->setCurrentText("王经理");
        return w;
    };
    const QString limitNotWhole = QStringLiteral("迟到限制只能输入整数，不能输入小数、字母或其他字符！");
    const QString limitBeyond = QStringLiteral("迟到限制必须在0到32767之间，请重新输入！");

    std::vector<NumberBoxCase> cases = {
        {"统计月报表",
         "txtMonth",
         monthly,
         run,
         fixed(month),
         {},
         {"3", "2004|3"},
         "delete from T_MTJ",
         stored("select distinct F_Year||'|'||F_Month from T_MTJ")},
        {"统计月报表",
         "txtYear",
         monthly,
         run,
         fixed(year),
         {},
         {"2004", "2004|3"},
         "delete from T_MTJ",
         stored("select distinct F_Year||'|'||F_Month from T_MTJ")},
        {"个人月报表",
         "txtYear",
         cardWindow,
         card,
         fixed(year),
         {{"75", "31|"}},
         {"2004", "31|08:01"},
         "",
         cardBuilt},
        {"个人月报表", "txtMonth", cardWindow, card, fixed(month), {}, {"3", "31|08:01"}, "", cardBuilt},
        {"考勤卡",
         "txtYear",
         cardDialog,
         run,
         fixed(year),
         {{"75", "75|3"}},
         {"2004", "2004|3"},
         "",
         cardChosen,
         "txtMonth"},
        {"考勤卡", "txtMonth", cardDialog, run, fixed(month), {}, {"3", "2004|3"}, "", cardChosen},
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
         [&](const QString& text) { return text == "-5" || text == "99999" ? limitBeyond : limitNotWhole; },
         {{"75", "早|75"}},
         {"5", "早|5"},
         "delete from T_Shift where F_Name<>'白班'",
         stored("select F_Name||'|'||F_LimitCD from T_Shift where F_Name<>'白班'")},
        {"请假",
         "txtTime_3",
         [&] {
             auto* f = new frmJiaQE;
             f->LeaveKind = QK_SJ;
             return static_cast<QWidget*>(register_(f));
         },
         save,
         fixed(QStringLiteral("不合法的分钟数，合法的小时范围为0-59")),
         {},
         {"30", "08:00-17:30"},
         "delete from T_SJ",
         stored("select F_TimeFr||'-'||F_TimeTo from T_SJ")},
        {"外勤",
         "txtTime_2",
         [&] { return static_cast<QWidget*>(register_(new frmWQinE)); },
         save,
         fixed(QStringLiteral("不合法的小时数，合法的小时范围为0-23")),
         {},
         {"12", "08:00-12:00"},
         "delete from T_WQ",
         stored("select F_TimeFr||'-'||F_TimeTo from T_WQ")},
        {"手工输入刷卡记录",
         "txtTime_1",
         [this] {
             QWidget* w = Shown(new frmShou);
             TypeOver(w, "txtEmpID", "001");
             return w;
         },
         save,
         fixed(QStringLiteral("不合法的分钟数，合法的小时范围为0-59")),
         {},
         {"30", "001|08:30"},
         "delete from T_Trans",
         stored("select F_EmpID||'|'||F_Time from T_Trans")},
        {"考勤机",
         "txtAddress",
         [this] {
             QWidget* w = Shown(new frmKQJE);
             TypeOver(w, "txtName", "一号机");
             return w;
         },
         save,
         // A number outside 1..255 is told as one; a text that is none (a sign too), as no number.
         [](const QString& text) {
             return text == "99999"
                        ? QStringLiteral("考勤机地址码应在1到255之间！")
                        : QStringLiteral("考勤机地址码只能输入整数，不能输入小数、字母或其他字符！");
         },
         {{"75", "一号机|75"}},
         {"200", "一号机|200"},
         "delete from T_KQJ",
         stored("select F_Name||'|'||F_Address from T_KQJ")},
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
                         stored(QStringLiteral("select %1 from %2 where F_ID=100 and %1<>0")
                                    .arg(QString::fromLatin1(b.column), table))});
    }
    // A time box of the daily record reads through the hour and minute checks every window shares.
    cases.push_back({"修改考勤记录",
                     "txtTime_0",
                     [=] { return editor(new frmKQE); },
                     save,
                     fixed(QStringLiteral("不合法的小时数，合法的小时范围为0-23")),
                     {},
                     {"9", "09:01"},
                     dayRow,
                     stored("select F_In1 from T_KQ where F_ID=100 and F_In1<>'08:01'")});
    cases.push_back({"修改考勤记录",
                     "txtTime_1",
                     [=] { return editor(new frmKQE); },
                     save,
                     fixed(QStringLiteral("不合法的分钟数，合法的小时范围为0-59")),
                     {},
                     {"30", "08:30"},
                     dayRow,
                     stored("select F_In1 from T_KQ where F_ID=100 and F_In1<>'08:01'")});

    for (const NumberBoxCase& c : cases) {
        std::vector<QString> texts(std::begin(kTexts), std::end(kTexts));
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
                Paste(box, text);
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

// A number pasted or given by an input method with a blank before it, a wide one too, passes the box's
// check as that number: what is stored is that number, never 0 read past the blank.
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
            SCOPED_TRACE(QStringLiteral("%1 “%23”").arg(QString::fromUtf8(c.name), blank).toStdString());
            Exec("delete from T_Shift where F_Name<>'白班'");
            Exec("delete from T_Trans");
            QPointer<QWidget> w = c.open();
            ASSERT_TRUE(w);
            auto* box = requireChild<QLineEdit>(w, c.box);
            Paste(box, blank + QStringLiteral("3"));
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

}  // namespace
}  // namespace calcforms
