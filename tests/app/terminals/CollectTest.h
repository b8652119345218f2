#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Simulator.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "mkdb/MakeDatabase.h"
#include "shell/frmProg.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "terminals/SwipeCollector.h"
#include "terminals/modQuelvix.h"

// Each test: its own program folder with a fresh database on gConn, the terminal library bound from the
// build, every File/COMn a link to nowhere (a port that cannot be opened) until a simulated line takes its
// place, message boxes recorded.
class CollectTest : public ::testing::Test {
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
        frmProg::Unload();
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

    // A terminal on a line (at its speed index) with its stored records; returns its index on the line.
    std::size_t PutTerminal(int com, int address, int speed, std::vector<std::string> records) {
        termsim::TerminalState t;
        t.address = static_cast<uint8_t>(address);
        t.speedIndex = speed;
        t.records = std::move(records);
        return Line(com).AddTerminal(t);
    }

    void Register(const QString& address, const QString& name, int port, int speed) {
        ado::Command c(
            Db(), QStringLiteral("insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values(?,?,?,?)"));
        c.Bind(1, name).Bind(2, address).Bind(3, port).Bind(4, speed).Execute();
    }

    void AddEmployee(const QString& id, const QString& name, const QString& dept, const QString& card) {
        ado::Command c(Db(),
                       QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID) values(?,?,?,?)"));
        c.Bind(1, id).Bind(2, name).Bind(3, dept).Bind(4, card).Execute();
    }

    void Stage(const QString& card, const QString& date, const QString& time, const QString& dcu,
               const QString& door) {
        ado::Command c(
            Db(), QStringLiteral("insert into T_Collect(F_WorkNo,F_KQDate,F_KQTime,F_DcuID,F_Door,F_Flag) "
                                 "values(?,?,?,?,?,'1')"));
        c.Bind(1, card).Bind(2, date).Bind(3, time).Bind(4, dcu).Bind(5, door).Execute();
    }

    // Every row of a query, its columns joined by '|'.
    QStringList Rows(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, Db());
        QStringList out;
        for (const auto& row : rs.Rows()) {
            QStringList cells;
            for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(u'|');
        }
        return out;
    }
    int Count(const QString& table) {
        return Rows(QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }

    std::vector<int> StopFlags(int com, std::size_t index) { return Line(com).Terminal(index).stopFlags; }
    std::size_t Stored(int com, std::size_t index) { return Line(com).Terminal(index).records.size(); }

    testsupport::TempProgramFolder folder;
    testsupport::MsgBoxRecorder boxes;
    std::map<int, std::unique_ptr<termsim::Simulator>> lines;
};

// What a run showed, in order.
struct RecordingView : CollectView {
    QStringList events;
    std::map<int, QString> results;
    float progressMax = 0, lastProgress = -1;
    bool busy = false;
    void Busy(bool on) override {
        busy = on;
        events << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    void ShowProgress(const QString& caption, float max) override {
        progressMax = max;
        events << QStringLiteral("progress:") + caption;
    }
    void SetProgress(float v) override { lastProgress = v; }
    void CloseProgress() override { events << QStringLiteral("progress closed"); }
    void TerminalResult(int index, const QString& text) override { results[index] = text; }
    void Message(const QString& prompt, int, const QString& title) override {
        events << QStringLiteral("message:") + title + u':' + prompt;
    }
};
