/*
 * Gives each terminal test a program folder whose database, INI key file, global connection gConn
 * and COM links match what the program expects, and clears them afterwards. Simulated lines are
 * made lazily in `lines` by Line(), which PutTerminal and PortIsFree go through; Exchanged sums
 * their traffic. Register writes on the program's connection, while OtherProgram writes on a
 * separate one.
 */
#include "support/TerminalFolder.h"

#include <unistd.h>

#include <QFile>

#include "ado/Command.h"
#include "comm/SerialPort.h"
#include "mkdb/MakeDatabase.h"
#include "shell/modPublic.h"
#include "terminals/TerminalLink.h"
#include "terminals/modQuelvix.h"

namespace testsupport {

void TerminalFolderTest::SetUp() {
    ResetGlobals();
    SetAppPath(folder.Root());
    folder.WriteFile("File/ZUZA.ini",
                     QByteArray("[DATABASE]\r\nPASSWORD=") + TestDbKey().toLatin1() + "\r\n");
    mkdb::CreateDatabase(folder.DbPath(), TestDbKey(), mkdb::Options{.fastHash = true});
    gConn = std::make_shared<ado::Connection>();
    gConn->Open(folder.DbPath(), TestDbKey());
    gUserName = QStringLiteral("管理员");
    gDoubleCrLf = QStringLiteral("\r\n\r\n");
    // COM1 to COM4 each point at a missing file, so opening them fails. symlink refuses an
    // existing name, so ASSERT_EQ stops SetUp if a link is already there.
    for (int n = 1; n <= 4; ++n) {
        const QByteArray link = QFile::encodeName(folder.Path(QStringLiteral("File/COM%1").arg(n)));
        const QByteArray nowhere = QFile::encodeName(folder.Path(QStringLiteral("File/no-device")));
        ASSERT_EQ(::symlink(nowhere.constData(), link.constData()), 0);
    }
    Quelvix::SetLibraryFile(QStringLiteral(QUELVIX_LIBRARY_PATH));
}

void TerminalFolderTest::TearDown() {
    // A cancelled exchange may still be finishing on its thread.
    TerminalLink::WaitIdle();
    // The port is closed only after the exchange thread is idle, and the library file is cleared
    // only after that.
    Quelvix::CloseComm();
    Quelvix::SetLibraryFile(QString());
    lines.clear();
    ResetGlobals();
    SetAppPath(QString());
}

ado::Connection& TerminalFolderTest::Db() {
    return *gConn;
}

termsim::Simulator& TerminalFolderTest::Line(int number) {
    auto& sim = lines[number];
    // operator[] inserts a null pointer for a new number, which marks a line not yet made. An
    // empty path from LinkAs fails the test, but the simulator is still returned.
    if (!sim) {
        sim = std::make_unique<termsim::Simulator>();
        EXPECT_FALSE(sim->LinkAs(folder.Root().toStdString(), number).empty());
    }
    return *sim;
}

std::size_t TerminalFolderTest::PutTerminal(int com, int address, int speed,
                                            std::vector<std::string> records) {
    termsim::TerminalState t;
    // Narrowed to uint8_t, so an address of 256 becomes 0.
    t.address = static_cast<uint8_t>(address);
    t.speedIndex = speed;
    t.records = std::move(records);
    return Line(com).AddTerminal(t);
}

std::size_t TerminalFolderTest::Exchanged() const {
    std::size_t n = 0;
    for (const auto& [number, sim] : lines) n += sim->Exchanges().size();
    return n;
}

bool TerminalFolderTest::PortIsFree(int number) {
    // An exchange still running on its thread is finished before the port is tried.
    TerminalLink::WaitIdle();
    // Checked before Line(), which would otherwise make a simulator for an unused number.
    if (!lines.count(number)) {
        ADD_FAILURE() << "COM" << number << " has no simulated line";
        return false;
    }
    comm::SerialPort port;
    return port.Open(Line(number).DevicePath());
}

void TerminalFolderTest::Register(const QString& address, const QString& name, int port, int speed) {
    ado::Command c(Db(),
                   QStringLiteral("insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values(?,?,?,?)"));
    c.Bind(1, name).Bind(2, address).Bind(3, port).Bind(4, speed).Execute();
}

void TerminalFolderTest::OtherProgram(const QString& sql) {
    ado::Connection other;
    other.Open(folder.DbPath(), TestDbKey());
    // Empty pieces, such as after a trailing ';', are skipped.
    for (const QString& s : sql.split(u';', Qt::SkipEmptyParts)) other.Execute(s);
}

}  // namespace testsupport
