// The shell's windows: the company profile is read back from the settings store's file on disk, users and
// clearings from the test's own connection, backups from the backup folder and restores from a connection
// opened on the restored file.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "BoxTable.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "shell/DbJob.h"
#include "shell/frmBak.h"
#include "shell/frmChP.h"
#include "shell/frmClear.h"
#include "shell/frmEmpL.h"
#include "shell/frmLogin.h"
#include "shell/frmOpt.h"
#include "shell/frmResto.h"
#include "shell/frmRiLi.h"
#include "shell/frmSql.h"
#include "shell/frmUAdd.h"
#include "shell/modDataBase.h"
#include "shell/modPublic.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace boxes {
namespace {

using testsupport::requireChild;

// The recorder of the test running now, for a row that answers the window's question before it acts.
testsupport::MsgBoxRecorder* gMessages = nullptr;

Observe Setting(const char* key) {
    return [=](BoxTableTest& t) {
        return t.StoreValue(QStringLiteral("PELKAM"), QStringLiteral("Setting"), QString::fromLatin1(key));
    };
}

// The company profile (选项, 公司信息): six texts and the hours of a working day.
Window Profile() {
    Window w;
    w.form = QStringLiteral("frmOpt");
    w.open = [](BoxTableTest&) -> QWidget* { return BoxTableTest::Shown(new frmOpt); };
    w.reset = [](BoxTableTest&) {
        QFile::remove(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                QStringLiteral("VB and VBA Program Settings"), QStringLiteral("PELKAM"))
                          .fileName());
    };
    w.ways = {{QStringLiteral("确定"), Qt::Key_unknown, QStringLiteral("cmdOK")},
              {QStringLiteral("应用"), Qt::Key_unknown, QStringLiteral("cmdApply")}};
    const struct {
        const char* key;
        const char* good;
    } texts[6] = {{"OwnName", "远大公司"}, {"OwnAddress", "北京路8号"}, {"OwnPhone", "010-8888"},
                  {"OwnFax", "010-8889"},  {"OwnPost", "100080"},       {"OwnOwner", "张三"}};
    for (int i = 0; i < 6; ++i) {
        Box b;
        b.name = QStringLiteral("txtOwn_%1").arg(i);
        b.good = QString::fromUtf8(texts[i].good);
        b.expect = AsTyped();
        b.stored = Setting(texts[i].key);
        w.boxes.push_back(b);
    }
    Box hours;
    hours.name = QStringLiteral("txtOwn_6");
    hours.good = QStringLiteral("7.5");
    // More than nothing and at most a day, written as the program writes the number it read.
    hours.expect = [](const QString& inBox) -> std::optional<QString> {
        const std::optional<double> v = vb::DecimalNumber(inBox);
        if (!v || !(*v > 0) || *v > 24) return std::nullopt;
        return vb::CStrSingle(static_cast<float>(*v));
    };
    hours.stored = Setting("OwnWorkHours");
    w.boxes.push_back(hours);
    return w;
}

// 用户添加: the login and the name are stored; the passwords are kept as typed.
Window AddUser() {
    Window w;
    w.form = QStringLiteral("frmUAdd");
    w.open = [](BoxTableTest&) -> QWidget* {
        QWidget* d = BoxTableTest::Shown(new frmUAdd);
        testsupport::TypeOver(d, "txtUser_0", QStringLiteral("wang"));
        testsupport::TypeOver(d, "txtUser_1", QStringLiteral("王五"));
        testsupport::TypeOver(d, "txtUser_2", QStringLiteral("pw"));
        testsupport::TypeOver(d, "txtUser_3", QStringLiteral("pw"));
        return d;
    };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_User where F_UserID<>'管理员'")); };
    w.ways = {{QStringLiteral("F2"), Qt::Key_F2, {}},
              {QStringLiteral("保存关闭"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")},
              {QStringLiteral("F3"), Qt::Key_F3, {}},
              {QStringLiteral("保存新增"), Qt::Key_unknown, QStringLiteral("cmdSaveNew")}};
    Box login;
    login.name = QStringLiteral("txtUser_0");
    login.expect = Required();
    login.stored = [](BoxTableTest& t) {
        return t.PeerValue(QStringLiteral("select F_UserID from T_User where F_UserID<>'管理员'"));
    };
    w.boxes.push_back(login);
    Box name;
    name.name = QStringLiteral("txtUser_1");
    name.good = QStringLiteral("王五");
    name.expect = AsTyped();
    name.stored = [](BoxTableTest& t) {
        return t.PeerValue(QStringLiteral("select F_Name from T_User where F_UserID='wang'"));
    };
    w.boxes.push_back(name);
    for (const char* box : {"txtUser_2", "txtUser_3"}) {
        Box b;
        b.name = QString::fromLatin1(box);
        b.kind = Kind::Password;
        w.boxes.push_back(b);
    }
    return w;
}

Window ChangePassword() {
    Window w;
    w.form = QStringLiteral("frmChP");
    w.open = [](BoxTableTest&) -> QWidget* { return BoxTableTest::Shown(new frmChP); };
    for (int i = 0; i < 3; ++i) {
        Box b;
        b.name = QStringLiteral("txtPwd_%1").arg(i);
        b.kind = Kind::Password;
        w.boxes.push_back(b);
    }
    return w;
}

Window Login() {
    Window w;
    w.form = QStringLiteral("frmLogin");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* d = new frmLogin;
        d->IsFirstLogin = true;
        return BoxTableTest::Shown(d);
    };
    Box password;
    password.name = QStringLiteral("txtPassword");
    password.kind = Kind::Password;
    w.boxes.push_back(password);
    w.boxes.push_back(Unstored(Kind::ReadOnly, QStringLiteral("txtUserName"),
                               QStringLiteral("never shown: the user is chosen from the list of accounts")));
    return w;
}

// The calendar a date box opens: its year and month choose the month shown; the date it gives back is the
// day picked in that month.
Window Calendar() {
    Window w;
    w.form = QStringLiteral("frmRiLi");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* c = new frmRiLi;
        c->InDate = QStringLiteral("2026-03-15");
        return BoxTableTest::Shown(c);
    };
    w.boxes.push_back(
        Unstored(Kind::ReadOnly, QStringLiteral("txtFocus"),
                 QStringLiteral("holds the focus while a key with a modifier is pressed in the day grid")));
    w.boxes.push_back(Unstored(Kind::Criterion, QStringLiteral("txtYear"),
                               QStringLiteral("the year of the month shown"), QStringLiteral("2026")));
    w.boxes.push_back(
        Unstored(Kind::Criterion, QStringLiteral("txtMonth"), QStringLiteral("the month shown")));
    return w;
}

// Makes the row of the search dialog's field list current, as a click on it does.
std::function<void(QWidget*)> FieldRow(int row) {
    return [=](QWidget* w) {
        auto* g = requireChild<grid::FlexGrid>(w, QStringLiteral("msfConItem"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, 0)).center());
    };
}

// The search dialog of the swipe records: 员工编号 is its first field (a text), 班次 its ninth (a number).
Window Search() {
    Window w;
    w.form = QStringLiteral("frmSql");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* d = new frmSql;
        d->QueryKind = QK_TRANS;
        return BoxTableTest::Shown(d);
    };
    Box text;
    text.name = QStringLiteral("txtChar");
    text.kind = Kind::Criterion;
    text.before = FieldRow(0);
    text.why = QStringLiteral("the text a text field of the records is searched for");
    w.boxes.push_back(text);
    Box number;
    number.name = QStringLiteral("txtNumeric");
    number.kind = Kind::Criterion;
    number.before = FieldRow(8);
    number.why = QStringLiteral("the number a number field of the records is compared with");
    w.boxes.push_back(number);
    for (const char* box : {"txtStartDate", "txtEndDate"}) {
        w.boxes.push_back(Unstored(Kind::ReadOnly, QString::fromLatin1(box),
                                   QStringLiteral("a date picked from the calendar")));
    }
    return w;
}

Window FindEmployee() {
    Window w;
    w.form = QStringLiteral("frmEmpL");
    w.open = [](BoxTableTest&) -> QWidget* { return BoxTableTest::Shown(frmEmpL::Instance()); };
    w.boxes.push_back(Unstored(Kind::Criterion, QStringLiteral("txtEdit"),
                               QStringLiteral("the number, name or initials employees are looked up by")));
    return w;
}

// The backup and restore dialogs work in the program folder, the program's current folder (as the program
// sets it at its start), where a folder or file named by a relative path lies.
QString gCurrentBefore;

void EnterProgramFolder(BoxTableTest& t) {
    gCurrentBefore = QDir::currentPath();
    QDir::setCurrent(t.Folder().Root());
    gDBPath = t.Folder().DbPath();
    gDBPassword = testsupport::TestDbKey();
}

void LeaveProgramFolder(BoxTableTest&) {
    QDir::setCurrent(gCurrentBefore);
}

// The backups in the program folder's Bak folder, by name.
QString Backups(BoxTableTest& t) {
    return QDir(t.Folder().Path(QStringLiteral("Bak")))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name)
        .join(QLatin1Char('|'));
}

Window Backup() {
    Window w;
    w.form = QStringLiteral("frmBak");
    w.open = [](BoxTableTest& t) -> QWidget* {
        EnterProgramFolder(t);
        QDir().mkpath(t.Folder().Path(QStringLiteral("Bak")));
        QWidget* d = BoxTableTest::Shown(new frmBak);
        testsupport::TypeOver(d, "txtPath", QStringLiteral("Bak"));
        testsupport::TypeOver(d, "txtFileName", QStringLiteral("b8"));
        return d;
    };
    w.close = &LeaveProgramFolder;
    w.reset = [](BoxTableTest& t) {
        QDir bak(t.Folder().Path(QStringLiteral("Bak")));
        for (const QString& f : bak.entryList(QDir::Files | QDir::Hidden)) bak.remove(f);
    };
    w.ways = {{QStringLiteral("F2"), Qt::Key_F2, {}},
              {QStringLiteral("确定"), Qt::Key_unknown, QStringLiteral("cmdOK")}};
    Box path;
    path.name = QStringLiteral("txtPath");
    path.good = QStringLiteral("Bak");
    // Only the folder there is takes the backup; a folder that is not there fails, told as such.
    path.expect = [](const QString& inBox) -> std::optional<QString> {
        if (inBox != QLatin1String("Bak")) return std::nullopt;
        return QStringLiteral("b8.BAK");
    };
    path.stored = &Backups;
    path.told = [](const QString& p) {
        return p == QStringLiteral("请输入备份路径！") || p.startsWith(QStringLiteral("备份未成功！"));
    };
    w.boxes.push_back(path);
    Box name;
    name.name = QStringLiteral("txtFileName");
    name.expect = [](const QString& inBox) -> std::optional<QString> {
        if (inBox.isEmpty()) return std::nullopt;
        return BackupFileName(inBox);
    };
    name.stored = &Backups;
    w.boxes.push_back(name);
    return w;
}

// The backup a restore takes back: the database with one department more, 备份部.
const char* const kBackup = "Bak/good.bak";

QString RestoredMark(BoxTableTest& t) {
    // A connection of its own for each look: one held open would keep the restore from replacing the file.
    ado::Connection c;
    c.Open(t.Folder().DbPath(), testsupport::TestDbKey());
    ado::Recordset rs;
    rs.Open(QStringLiteral("select count(*) from T_Dept where F_Name='备份部'"), c);
    return rs.Field(0).toString();
}

Window Restore() {
    Window w;
    w.form = QStringLiteral("frmResto");
    w.open = [](BoxTableTest& t) -> QWidget* {
        EnterProgramFolder(t);
        const QString backup = t.Folder().Path(QString::fromLatin1(kBackup));
        if (!QFile::exists(backup)) {
            QDir().mkpath(t.Folder().Path(QStringLiteral("Bak")));
            t.Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(9,'备份部')"));
            const DbJobResult r = BackupDatabase(gDBPath, testsupport::TestDbKey(), backup);
            t.Exec(QStringLiteral("delete from T_Dept where F_ID=9"));
            EXPECT_TRUE(r.ok) << r.description.toStdString();
        }
        QWidget* d = BoxTableTest::Shown(new frmResto);
        testsupport::TypeOver(d, "txtFileName", QString::fromLatin1(kBackup));
        return d;
    };
    w.close = &LeaveProgramFolder;
    w.reset = [](BoxTableTest& t) {
        if (gConn && gConn->IsOpen()) t.Exec(QStringLiteral("delete from T_Dept where F_ID=9"));
    };
    w.ways = {{QStringLiteral("F2"), Qt::Key_F2, {}},
              {QStringLiteral("确定"), Qt::Key_unknown, QStringLiteral("cmdOK")}};
    Box file;
    file.name = QStringLiteral("txtFileName");
    file.good = QString::fromLatin1(kBackup);
    // The backup there is restores; a file that is not there fails, told as such.
    file.expect = [](const QString& inBox) -> std::optional<QString> {
        if (inBox != QLatin1String(kBackup)) return std::nullopt;
        return QStringLiteral("1");
    };
    file.stored = &RestoredMark;
    file.told = [](const QString& p) {
        return p == QStringLiteral("请输入恢复文件名！") || p.startsWith(QStringLiteral("恢复未成功！"));
    };
    w.boxes.push_back(file);
    return w;
}

// The clearing of a period: three days of daily records, 2004-03-01 to 03-03; the period opens as all three,
// and a case sets one end to 03-02.
Expect Remaining(bool start) {
    return [=](const QString& inBox) -> std::optional<QString> {
        const QDate d = QDate::fromString(inBox, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return std::nullopt;
        const QDate from = start ? d : QDate(2004, 3, 1), to = start ? QDate(2004, 3, 3) : d;
        QStringList left;
        for (int day = 1; day <= 3; ++day) {
            const QDate x(2004, 3, day);
            if (x < from || x > to) left << x.toString(QStringLiteral("yyyy-MM-dd"));
        }
        return left.isEmpty() ? QStringLiteral("<null>") : left.join(QLatin1Char(','));
    };
}

Window Clear() {
    Window w;
    w.form = QStringLiteral("frmClear");
    w.open = [](BoxTableTest& t) -> QWidget* {
        gMessages = &t.Messages();
        QWidget* d = BoxTableTest::Shown(new frmClear);
        requireChild<ui::DateBox>(d, "dtDate_0")->setDate(QDate(2004, 3, 1));
        requireChild<ui::DateBox>(d, "dtDate_1")->setDate(QDate(2004, 3, 3));
        return d;
    };
    w.reset = [](BoxTableTest& t) {
        t.Exec(QStringLiteral("delete from T_KQ"));
        for (int day = 1; day <= 3; ++day)
            t.Exec(QStringLiteral("insert into T_KQ(F_EmpID,F_Date) values('001','2004-03-0%1')").arg(day));
    };
    w.ways = {{QStringLiteral("清除"), Qt::Key_unknown, QStringLiteral("cmdCur")}};
    for (int i = 0; i < 2; ++i) {
        Box b;
        b.name = QStringLiteral("dtDate_%1").arg(i);
        b.good = QStringLiteral("2004-03-02");
        b.expect = Remaining(i == 0);
        b.stored = [](BoxTableTest& t) {
            return t.PeerValue(QStringLiteral(
                "select group_concat(F_Date,',') from (select F_Date from T_KQ order by F_Date)"));
        };
        // The date box's own refusal quotes what it holds, which the window has two of.
        b.told = [](const QString& p) {
            return p.contains(QStringLiteral("不是正确的日期")) || p.contains(QStringLiteral("日期范围"));
        };
        // The clearing asks first; the user confirms.
        b.after = [](QLineEdit*) { gMessages->Answer(ui::vbOK); };
        w.boxes.push_back(b);
    }
    return w;
}

std::vector<Window> ShellWindows() {
    return {Profile(), AddUser(),      ChangePassword(), Login(),   Calendar(),
            Search(),  FindEmployee(), Backup(),         Restore(), Clear()};
}

const Family family(&ShellWindows);

}  // namespace
}  // namespace boxes
