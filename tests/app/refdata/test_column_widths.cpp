// A value longer than the column it goes into is refused naming it, by every way to save a record that
// refers to it, and nothing is written; a value of exactly the column's width is stored. The long values are
// a department, a rotation code and an approver another program stored, each beside the one its cut name
// would be: cut, the record would name that other one. What was stored is read on a connection of its own.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "RefTest.h"
#include "reference/frmEmpE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "roster/frmPDept.h"
#include "support/TypeOver.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

const QString kDept51(51, QChar(0x90E8));  // 部 × 51, and the department its cut name would be
const QString kCode21(21, QChar(0x7EC4));  // 组 × 21
const QString kName21(21, QChar(0x738B));  // 王 × 21, an approver's name

enum class Way { Key, Button };

struct SavePath {
    const char* name;
    Way way;
    Qt::Key key = Qt::Key_unknown;
    const char* button = nullptr;
};

const SavePath kF2{"F2", Way::Key, Qt::Key_F2};
const SavePath kSaveClose{"保存关闭", Way::Button, Qt::Key_unknown, "cmdSaveClose"};
const SavePath kF3{"F3", Way::Key, Qt::Key_F3};
const SavePath kSaveNew{"保存新增", Way::Button, Qt::Key_unknown, "cmdSaveNew"};

struct WidthCase {
    const char* window;
    std::function<QWidget*()> open;  // shown, every other entry valid
    const char* control;             // the list the value is chosen from
    QString tooLong;                 // one character more than the column holds
    std::vector<SavePath> paths;
    QString told;        // the refusal
    const char* stored;  // what the save wrote of the value (SQL on a connection of its own)
};

class ColumnWidths : public RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        // As another program stored them.
        Other(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(1,'生产部');"
                             "insert into T_Dept(F_ID,F_Name) values(2,'%1');"
                             "insert into T_Dept(F_ID,F_Name) values(3,'%2');"
                             "insert into T_RostCode(F_ID,F_Name) values(1,'%3');"
                             "insert into T_RostCode(F_ID,F_Name) values(2,'%4');"
                             "insert into T_PBSet(F_Name,F_Type) values('P1','周');"
                             "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_IsRatifier,F_CardID) "
                             "values('001','张三','生产部',1,0,'C001');"
                             "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_IsRatifier,F_CardID) "
                             "values('R1','%5','生产部',1,1,'C0R1');"
                             "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_IsRatifier,F_CardID) "
                             "values('R2','%6','生产部',1,1,'C0R2');"
                             "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_IsRatifier,F_CardID) "
                             "values('D1','丁','%1',1,0,'C0D1');"
                             "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_IsRatifier,F_CardID) "
                             "values('D2','戊','%2',1,0,'C0D2')")
                  .arg(kDept51, kDept51.left(50), kCode21, kCode21.left(20), kName21, kName21.left(20)));
    }
    // Read on a connection of its own.
    QStringList Stored(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }
    static QWidget* Shown(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    // As a user picks an entry of a list with the keys: to its top, then down to the entry.
    static void Choose(QComboBox* list, const QString& entry) {
        list->setFocus();
        for (int i = 0; i < list->count(); ++i) QTest::keyClick(list, Qt::Key_Up);
        for (int i = 0; i < list->count() && list->currentText() != entry; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentText(), entry);
    }
    static void TypeOver(QWidget* w, const char* name, const QString& text) {
        testsupport::TypeOver(w, name, text);
    }
};

TEST_F(ColumnWidths, AValueLongerThanItsColumnIsRefusedNamingItByEveryWayToSave) {
    const std::vector<SavePath> adding = {kF2, kSaveClose, kF3, kSaveNew};
    const std::vector<SavePath> modifying = {kF2, kSaveClose};
    auto employee = [this](bool modify) {
        return [this, modify] {
            auto* e = new frmEmpE;
            e->mIN_CAPTION = QStringLiteral("员工");
            e->mIN_ISEDIT = modify;
            if (modify) {
                e->mIN_EMPID = QStringLiteral("001");
                EXPECT_TRUE(e->ReadStored());
            }
            Shown(e);
            if (!modify) {
                TypeOver(e, "txtCode", QStringLiteral("E9"));
                TypeOver(e, "txtName", QStringLiteral("新人"));
            }
            return static_cast<QWidget*>(e);
        };
    };
    auto register_ = [this](RegisterEditor* w) {
        w->OwnerCaption = QStringLiteral("登记");
        Shown(w);
        testsupport::FillRegisterEntry(w);
        return static_cast<QWidget*>(w);
    };
    const QString dept = QStringLiteral("部门超过50个字符，不能保存。请输入不超过50个字符的部门！");
    const QString code =
        QStringLiteral("轮值组合超过20个字符，不能保存。请输入不超过20个字符的轮值组合！");
    const QString ratify =
        QStringLiteral("批准人超过20个字符，不能保存。请输入不超过20个字符的批准人！");

    const WidthCase cases[] = {
        {"员工（新增）", employee(false), "cboDept", kDept51, adding, dept,
         "select F_Dept from T_Emp where F_EmpID='E9'"},
        {"员工（新增）", employee(false), "cboPBSet", kCode21, adding, code,
         "select F_Shift from T_Emp where F_EmpID='E9'"},
        {"员工（修改）", employee(true), "cboDept", kDept51, modifying, dept,
         "select F_Dept from T_Emp where F_EmpID='001' and F_Dept<>'生产部'"},
        {"员工（修改）", employee(true), "cboPBSet", kCode21, modifying, code,
         "select F_Shift from T_Emp where F_EmpID='001' and F_Shift<>''"},
        {"请假",
         [&] {
             auto* f = new frmJiaQE;
             f->LeaveKind = QK_SJ;
             return register_(f);
         },
         "cboRatify", kName21, adding, ratify, "select F_Ratify from T_SJ"},
        {"加班", [&] { return register_(new frmJBanE); }, "cboRatify", kName21, adding, ratify,
         "select F_Ratify from T_JB"},
        {"外勤", [&] { return register_(new frmWQinE); }, "cboRatify", kName21, adding, ratify,
         "select F_Ratify from T_WQ"},
        {"按部门排班",
         [] {
             auto* w = new frmPDept;
             Shown(w);
             Choose(requireChild<QComboBox>(w, "cboPBSet"), QStringLiteral("P1"));
             return static_cast<QWidget*>(w);
         },
         "cboDept",
         kDept51,
         {{"F2", Way::Key, Qt::Key_F2}, {"确定", Way::Button, Qt::Key_unknown, "cmdSaveClose"}},
         QStringLiteral("部门“%1”有51个字符，员工资料中只能存50个字符，不能按它排班。").arg(kDept51),
         "select F_Dept from T_Emp where F_Shift='P1'"},
        {"手工输入刷卡记录（按部门）",
         [] {
             auto* w = new frmShou;
             Shown(w);
             QTest::mouseClick(requireChild<QRadioButton>(w, "optByDept"), Qt::LeftButton);
             return static_cast<QWidget*>(w);
         },
         "cboDept", kDept51, adding,
         QStringLiteral("保存未成功！\r\n\r\nF_Dept“%1”有51个字符，超过了能保存的50个字符。").arg(kDept51),
         "select F_Dept from T_Trans"},
    };

    for (const WidthCase& c : cases) {
        for (const SavePath& p : c.paths) {
            // The value one character too long, then the one of exactly the column's width.
            for (const QString& value : {c.tooLong, c.tooLong.left(c.tooLong.size() - 1)}) {
                const bool refused = value == c.tooLong;
                SCOPED_TRACE(QStringLiteral("%1 %2 %3 by %4")
                                 .arg(QString::fromUtf8(c.window), QString::fromLatin1(c.control))
                                 .arg(value.size())
                                 .arg(QString::fromUtf8(p.name))
                                 .toStdString());
                QPointer<QWidget> w = c.open();
                ASSERT_TRUE(w);
                auto* list = requireChild<QComboBox>(w.data(), c.control);
                Choose(list, value);
                boxes.Clear();
                if (p.way == Way::Key)
                    QTest::keyClick(list, p.key);
                else
                    QTest::mouseClick(requireChild<QPushButton>(w.data(), p.button), Qt::LeftButton);
                if (refused) {
                    EXPECT_EQ(Prompts(), QStringList{c.told});
                    EXPECT_EQ(Stored(QString::fromUtf8(c.stored)), QStringList{}) << "nothing written";
                    ASSERT_TRUE(w);
                    EXPECT_TRUE(w->isVisible());
                    EXPECT_EQ(list->currentText(), value) << "the list keeps the choice";
                } else {
                    EXPECT_EQ(Prompts(), QStringList{});
                    EXPECT_EQ(Stored(QString::fromUtf8(c.stored)), QStringList{value});
                }
                if (w) delete w.data();
                // Back to the seeded rows.
                Other(
                    QStringLiteral("delete from T_Emp where F_EmpID='E9';"
                                   "update T_Emp set F_Dept='生产部',F_Shift='' where F_EmpID='001';"
                                   "update T_Emp set F_Shift='' where F_Shift='P1';"
                                   "delete from T_SJ;delete from T_JB;delete from T_WQ;delete from T_Trans"));
            }
        }
    }
}

// An employee whose number another program stored longer than the registers' column: an overtime entry
// for his department stores everyone else's record and names him; a manual swipe for the department, which
// stores the whole department or no one, stores no one and names the number.
TEST_F(ColumnWidths, ADepartmentEntryNamesTheEmployeeWhoseNumberIsLongerThanTheColumn) {
    const QString longId = QStringLiteral("E0000000009");
    Other(QStringLiteral(
              "insert into T_Dept(F_ID,F_Name) values(4,'办公室');"
              "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_CardID) values('002','乙','办公室',1,'C002');"
              "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_CardID) values('%1','甲','办公室',1,'C09')")
              .arg(longId));
    const QString tooLong = QStringLiteral("F_EmpID“%1”有11个字符，超过了能保存的10个字符。").arg(longId);

    auto* overtime = new frmJBanE;
    overtime->OwnerCaption = QStringLiteral("加班");
    overtime->IsByDept = true;
    QPointer<QWidget> w = Shown(overtime);
    Choose(requireChild<QComboBox>(w.data(), "cboDept"), QStringLiteral("办公室"));
    Choose(requireChild<QComboBox>(w.data(), "cboRatify"), kName21.left(20));
    for (const char* d : {"dtDate_0", "dtDate_1"})
        requireChild<ui::DateBox>(w.data(), d)->setDate(QDate(2004, 3, 2));
    for (const auto& [box, text] : {std::pair{"txtTime_0", "18"},
                                    {"txtTime_1", "0"},
                                    {"txtTime_2", "20"},
                                    {"txtTime_3", "0"},
                                    {"txtHour", "2"}})
        TypeOver(w.data(), box, QString::fromLatin1(text));
    boxes.Clear();
    QTest::keyClick(requireChild<QLineEdit>(w.data(), "txtHour"), Qt::Key_F2);
    EXPECT_EQ(
        Prompts(),
        QStringList{QStringLiteral("已保存1名员工的加班记录；以下1名员工的加班记录没有保存：\n%1 甲：%2")
                        .arg(longId, tooLong)});
    EXPECT_EQ(Stored("select F_EmpID from T_JB"), QStringList{"002"});
    if (w) delete w.data();

    w = Shown(new frmShou);
    QTest::mouseClick(requireChild<QRadioButton>(w.data(), "optByDept"), Qt::LeftButton);
    Choose(requireChild<QComboBox>(w.data(), "cboDept"), QStringLiteral("办公室"));
    boxes.Clear();
    QTest::mouseClick(requireChild<QPushButton>(w.data(), "cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("保存未成功！\r\n\r\n") + tooLong});
    EXPECT_EQ(Stored("select count(*) from T_Trans"), QStringList{"0"});
    if (w) delete w.data();
}

}  // namespace
