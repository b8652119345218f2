#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ado {
class Connection;
}

// One chosen terminal as the collection form's grid lists it.
struct CollectTerminal {
    QString address;    // F_Address as registered
    QString name;       // F_Name
    int16_t port = 0;   // F_Comm, 0..3
    int16_t speed = 0;  // F_CommSpeed, 0..3
};

// What a collection shows while it runs. The form implements it with its grid, its state and the progress
// window; the default does nothing.
class CollectView {
public:
    virtual ~CollectView() = default;
    // The form locked (disabled, hourglass) or unlocked.
    virtual void Busy(bool /*on*/) {}
    // The progress window shown with a caption and the bar's range 0..max, moved, unloaded.
    virtual void ShowProgress(const QString& /*caption*/, float /*max*/) {}
    virtual void SetProgress(float /*value*/) {}
    virtual void CloseProgress() {}
    // The result column of the terminal at this position of the run's list.
    virtual void TerminalResult(int /*index*/, const QString& /*text*/) {}
    // A message box (ui::MsgBox values).
    virtual void Message(const QString& /*prompt*/, int /*buttons*/, const QString& /*title*/) {}
};

// The swipe collection: reads the stored swipes of terminals through the terminal library into T_Collect
// with start and end rows in T_Log, files them as accepted (T_Trans) or rejected (T_TransLost) swipes, and
// tells each terminal whether its records were taken over. No widgets: the form and the tests share it.
class SwipeCollector {
public:
    // operatorId goes into the log rows; title is the caption of the messages (the form's caption).
    SwipeCollector(ado::Connection& conn, QString operatorId, CollectView* view = nullptr,
                   QString title = QStringLiteral("考勤机刷卡"));

    // The run over the terminals in order; results[i] is terminal i's result text ("无法连接", "通讯失败",
    // "0" or the count it reported; empty when the run ended before it). False when there is no terminal,
    // when the terminal library cannot be loaded, or when a database error ended the run.
    bool CollectFromTerminals(const std::vector<CollectTerminal>& terminals,
                              std::vector<QString>* results = nullptr);

    // Files every staged row of T_Collect again, locking the form meanwhile. False when there is none or a
    // database error stopped it (the message was shown; nothing of this filing stays).
    bool ProcessCollected();

    // The character check of the staged texts: no control character, no quote of either kind.
    static bool IsStorableText(const QString& text);
    // Card number, date "20yy-mm-dd" and time "hh:mm" as cut from a 20-character record.
    static void CutRecord(const char* record20, QString& card, QString& date, QString& time);

    // Rows staged in T_Collect by the last run (all terminals together).
    int32_t StagedRows() const { return staged_; }

private:
    // Files the staged rows after rowid `after` in one transaction; the form is locked only when lock.
    bool File(int64_t after, bool lock);
    int64_t LastStagedRowId();
    void WriteLog(int32_t count, const QString& note);

    ado::Connection& conn_;
    QString operator_;
    CollectView* view_;
    CollectView none_;
    QString title_;
    int32_t staged_ = 0;
};
