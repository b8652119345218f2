#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

#include "Simulator.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "mkdb/MakeDatabase.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "terminals/modQuelvix.h"

// Each test: its own program folder with a fresh database on gConn and an INI file, the terminal library
// from the build, every File/COMn a link to nowhere (a port that cannot be opened) until a simulated
// line takes its place, message boxes recorded.
class TermTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        SetAppPath(folder.Root());
        folder.WriteFile("File/ZUZA.ini", QByteArray("[DATABASE]\r\nPASSWORD=") +
                                              testsupport::TestDbKey().toLatin1() + "\r\n");
        mkdb::CreateDatabase(folder.DbPath(), testsupport::TestDbKey(), mkdb::Options{.fastHash = true});
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder.DbPath(), testsupport::TestDbKey());
        gUserName = QStringLiteral("管理员");
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
        for (int n = 1; n <= 4; ++n) {
            const QByteArray link = QFile::encodeName(folder.Path(QStringLiteral("File/COM%1").arg(n)));
            const QByteArray nowhere = QFile::encodeName(folder.Path(QStringLiteral("File/no-device")));
            ASSERT_EQ(::symlink(nowhere.constData(), link.constData()), 0);
        }
        Quelvix::SetLibraryFile(QStringLiteral(QUELVIX_LIBRARY_PATH));
    }

    void TearDown() override {
        Quelvix::CloseComm();
        Quelvix::SetLibraryFile(QString());
        lines.clear();
        ResetGlobals();
        SetAppPath(QString());
    }

    ado::Connection& Db() { return *gConn; }

    // The simulated line on COM<number>, made on first use.
    termsim::Simulator& Line(int number) {
        auto& sim = lines[number];
        if (!sim) {
            sim = std::make_unique<termsim::Simulator>();
            EXPECT_FALSE(sim->LinkAs(folder.Root().toStdString(), number).empty());
        }
        return *sim;
    }

    // A terminal on COM<com> listening at a speed index; returns its index on the line.
    std::size_t PutTerminal(int com, int address, int speed) {
        termsim::TerminalState t;
        t.address = static_cast<uint8_t>(address);
        t.speedIndex = speed;
        return Line(com).AddTerminal(t);
    }
    termsim::TerminalState State(int com, std::size_t index) { return Line(com).Terminal(index); }

    void Register(const QString& address, const QString& name, int port, int speed) {
        ado::Command c(
            Db(), QStringLiteral("insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values(?,?,?,?)"));
        c.Bind(1, name).Bind(2, address).Bind(3, port).Bind(4, speed).Execute();
    }

    QStringList Rows(const QString& sql) { return testsupport::QueryRows(Db(), sql); }

    // The prompts of the recorded boxes, in order.
    QStringList Prompts() const {
        QStringList out;
        for (const auto& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    testsupport::TempProgramFolder folder;
    testsupport::MsgBoxRecorder boxes;
    std::map<int, std::unique_ptr<termsim::Simulator>> lines;
};
