#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Simulator.h"
#include "ado/Connection.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"

namespace testsupport {

// Each test: its own program folder with a fresh database on gConn and an INI file, the terminal library
// from the build, every File/COMn a link to nowhere (a port that cannot be opened) until a simulated line
// takes its place, message boxes recorded.
class TerminalFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ado::Connection& Db();

    // The simulated line on COM<number>, made on first use.
    termsim::Simulator& Line(int number);

    // A terminal on COM<com> listening at a speed index, with its stored records; returns its index on the
    // line.
    std::size_t PutTerminal(int com, int address, int speed, std::vector<std::string> records = {});

    // True when another program could open COM<number> now: a separate exclusive opener, not the library
    // (whose OpenComm closes its own link first and would succeed on a port left open).
    bool PortIsFree(int number);
    // The exchanges every simulated line has seen so far: how far the program's work with the terminals
    // went, whatever the time it took.
    std::size_t Exchanged() const;

    // A terminal in T_KQJ.
    void Register(const QString& address, const QString& name, int port, int speed);
    // Statements another program runs on the database, on a connection of its own (';' between them).
    void OtherProgram(const QString& sql);

    // Every row of a query, its columns joined by '|'.
    QStringList Rows(const QString& sql) { return QueryRows(Db(), sql); }

    TempProgramFolder folder;
    MsgBoxRecorder boxes;
    std::map<int, std::unique_ptr<termsim::Simulator>> lines;
};

}  // namespace testsupport
