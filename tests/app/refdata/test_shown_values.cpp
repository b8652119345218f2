// The employee, code-list, holiday and terminal editors over a record another program stored with a value
// their boxes cannot show as stored (a list's entry trimmed, a number no entry stands for, a date written
// another way) or that they show empty (NULL): such a value is told when the editor opens; a save after the
// user changed another field writes that field and keeps every other column byte for byte; a save after
// the user changed the value's own box writes what the box then holds. A second connection observes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "RefTest.h"
#include "core/mdlConst.h"
#include "reference/EditorForm.h"
#include "reference/frmEmpE.h"
#include "reference/frmHolE.h"
#include "reference/frmItem.h"
#include "terminals/frmKQJE.h"

using testsupport::requireChild;

namespace {

class ShownValues : public RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部'),(2,'质检部')");
        conn.Execute("insert into T_RostCode(F_ID,F_Name) values(1,'R1')");
        conn.Execute("insert into T_BCType(F_ID,F_Name,F_Note) values(1,'Day班','A')");
        conn.Execute(
            "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_Sex,F_IsKQ,F_Shift,F_Tel,F_Addr) "
            "values('E01','张三','生产部','男',1,'R1','110','北京')");
        conn.Execute(
            "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
            "values(1,'May节','2004-05-01','2004-05-03')");
        conn.Execute(
            "insert into T_KQJ(F_Name,F_Address,F_State,F_Comm,F_CommSpeed) values('Gate一','1','OK',1,2)");
    }
};

// Retypes a line box through the keyboard.
std::function<void(QWidget*)> Type(const char* box, const char* text) {
    return [box, text](QWidget* e) {
        auto* line = requireChild<QLineEdit>(e, box);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QString::fromUtf8(text));
    };
}

// Moves a drop-down list's choice with one key.
std::function<void(QWidget*)> Choose(const char* list, Qt::Key key) {
    return [list, key](QWidget* e) {
        auto* combo = requireChild<QComboBox>(e, list);
        combo->setFocus();
        QTest::keyClick(combo, key);
    };
}

std::unique_ptr<EditorForm> Employee() {
    auto e = std::make_unique<frmEmpE>();
    e->mIN_EMPID = QStringLiteral("E01");
    e->mIN_CAPTION = QStringLiteral("员工管理");
    return e;
}

std::unique_ptr<EditorForm> ShiftType() {
    auto e = std::make_unique<frmItem>();
    e->mIN_FORMINDEX = C_ITEM_BCTYPE;
    e->mIN_ID = 1;
    e->mIN_CAPTION = QStringLiteral("班次类型");
    return e;
}

std::unique_ptr<EditorForm> Holiday() {
    auto e = std::make_unique<frmHolE>();
    e->mIN_ID = 1;
    return e;
}

// The terminal by the name it has now: a save may have renamed it.
std::unique_ptr<EditorForm> Terminal() {
    auto e = std::make_unique<frmKQJE>();
    e->mIN_NAME = testsupport::QueryRows(*gConn, QStringLiteral("select F_Name from T_KQJ")).value(0);
    return e;
}

// One odd value in one editor: where it is stored, what the editor tells on opening (empty: nothing, the
// box shows it as stored), another field the user changes, and the change of the value's own box.
struct Case {
    const char* name;
    const char* table;
    const char* where;  // the row, before any save renames it
    const char* column;
    QString odd;  // SQL literal
    std::function<std::unique_ptr<EditorForm>()> open;
    QString told;
    std::function<void(QWidget*)> other;
    const char* otherColumn;
    QString otherValue;  // quoted, after the save
    std::function<void(QWidget*)> own;
    QString ownValue;  // quoted, after the save
};

const Case kCases[] = {
    {"sex with a trailing blank", "T_Emp", "F_EmpID='E01'", "F_Sex", "'男 '", Employee, "性别：“男 ”",
     Type("txtTel", "7"), "F_Tel", "'7'", Choose("cboSex", Qt::Key_End), "'女'"},
    {"sex no entry offers", "T_Emp", "F_EmpID='E01'", "F_Sex", "'M '", Employee, "性别：“M ”",
     Type("txtTel", "7"), "F_Tel", "'7'", Choose("cboSex", Qt::Key_Home), "'男'"},
    {"department with a trailing blank", "T_Emp", "F_EmpID='E01'", "F_Dept", "'生产部 '", Employee,
     "部门：“生产部 ”", Type("txtAddr", "7"), "F_Addr", "'7'", Choose("cboDept", Qt::Key_End), "'质检部'"},
    {"department longer than its column", "T_Emp", "F_EmpID='E01'", "F_Dept",
     "'" + QString(60, QChar(0x90E8)) + "'", Employee, "部门：60个字符（最多50个）", Type("txtTel", "7"),
     "F_Tel", "'7'", Choose("cboDept", Qt::Key_Home), "'生产部'"},
    {"rotation code no entry offers", "T_Emp", "F_EmpID='E01'", "F_Shift", "'x'", Employee, "",
     Type("txtTel", "7"), "F_Tel", "'7'", Choose("cboPBSet", Qt::Key_Up), "'R1'"},
    {"rotation code with a trailing blank", "T_Emp", "F_EmpID='E01'", "F_Shift", "'R1 '", Employee,
     "轮值组合：“R1 ”", Type("txtTel", "7"), "F_Tel", "'7'", Choose("cboPBSet", Qt::Key_Home), "''"},
    {"telephone NULL", "T_Emp", "F_EmpID='E01'", "F_Tel", "NULL", Employee, "", Type("txtAddr", "7"),
     "F_Addr", "'7'", Type("txtTel", "5"), "'5'"},
    {"attendance flag beyond its column", "T_Emp", "F_EmpID='E01'", "F_IsKQ", "70000", Employee, "F_IsKQ",
     Type("txtTel", "7"), "F_Tel", "'7'",
     [](QWidget* e) {
         auto* box = requireChild<QCheckBox>(e, "chkIsKQ");
         box->setFocus();
         QTest::keyClick(box, Qt::Key_Space);
     },
     "1"},
    {"code-list note NULL", "T_BCType", "F_ID=1", "F_Note", "NULL", ShiftType, "", Type("txtName", "Night"),
     "F_Name", "'Night'", Type("txtNote", "B"), "'B'"},
    {"holiday start with a trailing blank", "T_Holiday", "F_ID=1", "F_DateFr", "'2004-05-01 '", Holiday,
     "开始日期：“2004-05-01 ”", Type("txtName", "Labour"), "F_Name", "'Labour'",
     Type("dtDateFr", "2004-05-02"), "'2004-05-02'"},
    {"holiday end no date", "T_Holiday", "F_ID=1", "F_DateTo", "'x'", Holiday, "结束日期：“x”",
     Type("txtName", "Labour"), "F_Name", "'Labour'", Type("dtDateTo", "2004-05-04"), "'2004-05-04'"},
    {"holiday end NULL", "T_Holiday", "F_ID=1", "F_DateTo", "NULL", Holiday, "", Type("txtName", "Labour"),
     "F_Name", "'Labour'", Type("dtDateTo", "2004-05-04"), "'2004-05-04'"},
    {"terminal port no entry offers", "T_KQJ", "F_Name='Gate一'", "F_Comm", "7", Terminal,
     "通讯端口不是0到3之间的整数（F_Comm）", Type("txtName", "Gate2"), "F_Name", "'Gate2'",
     Choose("cboCom", Qt::Key_Home), "0"},
    {"terminal speed a text", "T_KQJ", "F_Name='Gate一'", "F_CommSpeed", "'x'", Terminal, "F_CommSpeed",
     Type("txtName", "Gate2"), "F_Name", "'Gate2'", Choose("cboRate", Qt::Key_End), "3"},
    {"terminal address with a trailing blank", "T_KQJ", "F_Name='Gate一'", "F_Address", "'1 '", Terminal,
     "考勤机地址：“1 ”", Type("txtName", "Gate2"), "F_Name", "'Gate2'", Type("txtAddress", "2"), "'2'"},
};

}  // namespace

TEST_F(ShownValues, AValueTheBoxCannotShowIsToldAndKeptUntilItsOwnBoxChanges) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        const QString rowid =
            testsupport::QueryRows(conn, QStringLiteral("select rowid from %1 where %2").arg(table, c.where))
                .value(0);
        ASSERT_FALSE(rowid.isEmpty());
        const QString row = "rowid=" + rowid;
        const QStringList original = Quoted(table, row);
        // Opens the editor on the stored record; f changes one field; F2 saves. Returns the prompts shown
        // on opening.
        const auto save = [&](const std::function<void(QWidget*)>& f) {
            boxes.Clear();
            std::unique_ptr<EditorForm> e = c.open();
            e->mIN_ISEDIT = true;
            EXPECT_TRUE(e->ReadStored()) << Prompts().join('\n').toStdString();
            e->show();
            QApplication::setActiveWindow(e.get());
            const QStringList told = Prompts();
            boxes.Clear();
            f(e.get());
            QTest::keyClick(e->focusWidget() ? e->focusWidget() : e.get(), Qt::Key_F2);
            EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
            EXPECT_FALSE(e->isVisible());
            return told.join('\n');
        };
        // The row the save leaves: `before` with the changed column as expected.
        const auto expectRow = [&](const QStringList& before, const char* changed, const QString& value) {
            const QStringList after = Quoted(table, row);
            ASSERT_EQ(after.size(), before.size());
            for (int i = 0; i < before.size(); ++i) {
                const QString name = before[i].section('=', 0, 0);
                EXPECT_EQ(after[i], name.compare(QLatin1String(changed), Qt::CaseInsensitive) == 0
                                        ? name + '=' + value
                                        : before[i]);
            }
        };

        Other(QStringLiteral("update %1 set %2=%3 where %4").arg(table, column, c.odd, row));
        const QStringList stored = Quoted(table, row);
        ASSERT_NE(stored, original);
        const QString told = save(c.other);
        if (c.told.isEmpty())
            EXPECT_EQ(told, QString());
        else
            EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        expectRow(stored, c.otherColumn, c.otherValue);

        const QStringList again = Quoted(table, row);
        save(c.own);
        expectRow(again, c.column, c.ownValue);

        // The next case starts from the fixture's row ("column=quoted value" is an assignment).
        Other(QStringLiteral("update %1 set %2 where %3").arg(table, original.join(','), row));
        ASSERT_EQ(Quoted(table, row), original);
    }
}
