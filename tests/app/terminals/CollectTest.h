/*
 * Fixture and recorder for the swipe collection tests, built on the terminal tests' program
 * folder. Helpers write employees and staged swipes straight into the database, count rows, drive
 * the speed dialog as a user would, and read back what a simulated terminal was sent and still
 * holds. RecordingView stands in for the form: it keeps busy, progress and message events in the
 * order the collector raised them, plus each terminal's result line.
 */
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Simulator.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "shell/frmProg.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TerminalFolder.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "terminals/SwipeCollector.h"
#include "terminals/frmSetRate.h"
#include "terminals/modQuelvix.h"

// Each test: the terminal tests' program folder (testsupport::TerminalFolderTest), the progress window
// unloaded at the end.
class CollectTest : public testsupport::TerminalFolderTest {
protected:
    // The progress window is unloaded before the base teardown, so it is gone before the folder
    // is.
    void TearDown() override {
        frmProg::Unload();
        TerminalFolderTest::TearDown();
    }

    void AddEmployee(const QString& id, const QString& name, const QString& dept, const QString& card) {
        ado::Command c(Db(),
                       QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID) values(?,?,?,?)"));
        // Placeholders are bound by position, 1 to 4, so names with quotes (O'Neil, R&D) go in as
        // given.
        c.Bind(1, id).Bind(2, name).Bind(3, dept).Bind(4, card).Execute();
    }

    void Stage(const QString& card, const QString& date, const QString& time, const QString& dcu,
               const QString& door) {
        // F_Flag '1' marks a row staged and not yet filed; filing moves it to '2', and a kept
        // terminal's rows become '3'.
        ado::Command c(
            Db(), QStringLiteral("insert into T_Collect(F_WorkNo,F_KQDate,F_KQTime,F_DcuID,F_Door,F_Flag) "
                                 "values(?,?,?,?,?,'1')"));
        c.Bind(1, card).Bind(2, date).Bind(3, time).Bind(4, dcu).Bind(5, door).Execute();
    }

    int Count(const QString& table) {
        // The table name is pasted into the SQL, so it must be a plain table name; the count is
        // the first row's value.
        return Rows(QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }

    // The speed dialog as the terminal list opens it for a registered terminal, shown.
    static std::unique_ptr<frmSetRate> OpenSetRate(int16_t pos, const QString& name, int16_t port,
                                                   int16_t speed) {
        auto rate = std::make_unique<frmSetRate>();
        rate->mPosNumber = pos;
        rate->mPosName = name;
        rate->mComPort = port;
        rate->mComSpeed = speed;
        rate->show();
        return rate;
    }
    // Picks the speed of this index in the dialog and clicks its set button.
    static void SetSpeed(frmSetRate& rate, int speedIndex) {
        auto* speed = testsupport::requireChild<QComboBox>(&rate, QStringLiteral("cboRate"));
        // The combo's item data holds the speed index; with no match findData gives -1 and the
        // selection is cleared.
        speed->setCurrentIndex(speed->findData(speedIndex));
        QTest::mouseClick(testsupport::requireChild<QPushButton>(&rate, QStringLiteral("cmdSet")),
                          Qt::LeftButton);
    }

    // Empty when the terminal was never sent a stop; Stored is what the terminal still holds.
    std::vector<int> StopFlags(int com, std::size_t index) { return Line(com).Terminal(index).stopFlags; }
    std::size_t Stored(int com, std::size_t index) { return Line(com).Terminal(index).records.size(); }
};

// What a run showed, in order.
struct RecordingView : CollectView {
    QStringList events;
    std::map<int, QString> results;
    // lastProgress stays -1 until SetProgress is first called.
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
    // Keyed by terminal index; a later result for the same index replaces the earlier one.
    void TerminalResult(int index, const QString& text) override { results[index] = text; }
    // The int argument is ignored; each message is logged as "message:" + title + ":" + prompt.
    void Message(const QString& prompt, int, const QString& title) override {
        events << QStringLiteral("message:") + title + u':' + prompt;
    }
};
