/*
 * Implements the start-up test fixture. SetUp points the application at a test folder holding an
 * INI with the database password, a freshly built database and the background bitmap. It registers
 * every window, with the listed ones replaced by StubWindow, and counts calls to the
 * end-of-application handler in ended. Start runs ::Main under a ModalDriver that answers the
 * login dialog, then waits until the program has either ended or shown its main window. AddUser
 * and the column readers use their own connections to the same database.
 */
#include "ProgramTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ado/Recordset.h"
#include "mkdb/MakeDatabase.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/Widgets.h"
#include "utils/PasswordHash.h"
#include "utils/Rights.h"

using testsupport::requireChild;

// These window names get a StubWindow instead of their real form.
QStringList StubbedWindows() {
    return {"frmIList",          "frmEmp",   "frmShf",   "frmHol",   "frmKQJ",
            "frmSetRecordCount", "frmLog",   "frmRostB", "frmPDept", "frmJiaQi",
            "frmWQin",           "frmJBan",  "frmSKao",  "frmShou",  "frmShua",
            "frmLost",           "frmCalLi", "frmKQ",    "frmCalSu", "frmMTJ",
            "frmMCard",          "frmBak",   "frmResto", "frmClear", "frmMBet"};
}

// Called after RegisterAllWindows in SetUp, so the stub registrations are the last ones made for
// these names.
void RegisterStubWindows() {
    for (const QString& name : StubbedWindows())
        forms::RegisterWindow(name, [name](QWidget* parent) { return new StubWindow(name, parent); });
}

void ProgramTest::SetUp() {
    ResetGlobals();
    cwd_ = QDir::currentPath();
    SetAppPath(folder.Root());
    // The INI holds only the database password, which is the test key written as Latin-1.
    WriteIni("[DATABASE]\r\nPASSWORD=" + testsupport::TestDbKey().toLatin1() + "\r\n");
    mkdb::CreateDatabase(folder.DbPath(), testsupport::TestDbKey(), mkdb::Options{.fastHash = true});
    QFile::copy(QStringLiteral(VORENTA_SOURCE_DIR "/resources/KQBG.bmp"), folder.Path("File/KQBG.bmp"));
    forms::RegisterAllWindows();
    RegisterStubWindows();
    // The previous handler is kept so that TearDown can put it back.
    previous_ = SetEndApplicationHandler([this] { ++ended; });
}

// Windows left open are ended first and their deferred deletes flushed. Only then are the handler,
// globals, application path and working directory restored.
void ProgramTest::TearDown() {
    // Whatever a test left open goes as at the end of the program.
    EndApplication();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetEndApplicationHandler(std::move(previous_));
    ResetGlobals();
    SetAppPath(QString());
    QDir::setCurrent(cwd_);
}

void ProgramTest::WriteIni(const QByteArray& text) {
    folder.WriteFile("File/ZUZA.ini", text);
}

void ProgramTest::AddUser(const QString& userId, const QString& password, uint32_t mask, const QString& name,
                          int16_t id) {
    ado::Connection c;
    c.Open(folder.DbPath(), testsupport::TestDbKey());
    // An id of 0 means one past the largest F_ID. On an empty table, max gives no number, toInt
    // gives 0, and the new user gets id 1.
    if (id == 0) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select max(F_ID) as m from T_User"), c);
        id = static_cast<int16_t>(rs.Field(QStringLiteral("m")).toInt() + 1);
    }
    // Wraps a value in single quotes and doubles any quote inside it, so a name like O'Neil is
    // stored as written.
    auto q = [](const QString& s) { return QStringLiteral("'") + QString(s).replace("'", "''") + "'"; };
    c.Execute(
        QStringLiteral("insert into T_User (F_ID,F_UserID,F_Name,F_Pwd,F_Right) values (%1,%2,%3,%4,%5)")
            .arg(id)
            .arg(q(userId), q(name), q(halvune::HashPassword(password, 10)), q(halvune::RightsText(mask))));
}

namespace {
QString Column(const QString& db, const QString& userId, const char* column) {
    ado::Connection c;
    c.Open(db, testsupport::TestDbKey());
    ado::Recordset rs;
    rs.Open(QStringLiteral("select * from T_User where F_UserID='%1'").arg(userId), c);
    if (rs.Eof()) return QStringLiteral("<none>");
    return rs.Field(QString::fromLatin1(column)).toString();
}
}  // namespace

QString ProgramTest::StoredPwd(const QString& userId) {
    return Column(folder.DbPath(), userId, "F_Pwd");
}
QString ProgramTest::StoredRight(const QString& userId) {
    return Column(folder.DbPath(), userId, "F_Right");
}
bool ProgramTest::UserExists(const QString& userId) {
    return StoredPwd(userId) != QStringLiteral("<none>");
}

// The returned action records the dialog's title, picks the user by its text, types the password
// and clicks login. If the dialog is still visible afterwards, it clicks cancel so the dialog does
// not wait for input that never comes.
testsupport::ModalDriver::Action ProgramTest::LoginAs(const QString& userId, const QString& password,
                                                      QString* titleSeen) {
    return [userId, password, titleSeen](QWidget* w) {
        if (titleSeen) *titleSeen = w->windowTitle();
        auto* users = requireChild<QComboBox>(w, "cboUser");
        users->setCurrentIndex(users->findText(userId));
        requireChild<QLineEdit>(w, "txtPassword")->setText(password);
        requireChild<QPushButton>(w, "cmdLogin")->click();
        if (w->isVisible()) requireChild<QPushButton>(w, "cmdCancel")->click();
    };
}

// Each dialog the driver handles sets loginShown. When no action is given, any login dialog counts
// as a failure and is rejected.
void ProgramTest::Start(testsupport::ModalDriver::Action loginAction) {
    testsupport::ModalDriver driver([this, loginAction](QWidget* w) {
        loginShown = true;
        if (loginAction) {
            loginAction(w);
        } else {
            ADD_FAILURE() << "a login dialog appeared";
            static_cast<QDialog*>(w)->reject();
        }
    });
    ::Main();
    const bool settled =
        QTest::qWaitFor([this] { return ended > 0 || (Main() && Main()->isVisible()); }, 20000);
    ASSERT_TRUE(settled) << "the start-up neither showed the main window nor ended";
}

frmMain* ProgramTest::Main() const {
    return MainWindow();
}
