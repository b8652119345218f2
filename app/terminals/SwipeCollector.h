#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ado {
class Command;
class Connection;
}  // namespace ado
namespace TerminalLink {
struct Job;
}

// One chosen terminal as the collection form's grid lists it.
// Address, port and speed as stored: the run reads them (TerminalReach) before it talks to the terminal.
struct CollectTerminal {
    QString address;  // F_Address as registered
    QString name;     // F_Name
    QVariant port;    // F_Comm, 0..3
    QVariant speed;   // F_CommSpeed, 0..3
};

// What a run did with one terminal.
struct CollectOutcome {
    enum class State {
        NotRun,         // the run ended before it
        Unreadable,     // its address, port or speed cannot be read (`unread` names them): nothing sent
        NotReached,     // no answer on any port and speed ("无法连接", or its port in use: `heldPort`)
        StartFailed,    // the start of the transfer failed ("通讯失败")
        Empty,          // no stored records ("0")
        Filed,          // read and filed; `acknowledged` tells whether the terminal confirmed
        Unfinished,     // what was read is filed, but the reading ended before the last record
        ReadError,      // a record could not be read after its repeats: nothing filed
        FilingFailed,   // the database refused the filing: nothing filed
        Refiled,        // kept after a failure, filed since by the refiling; the terminal still holds them
        Cancelled,      // the user cancelled while this terminal was being served
        DatabaseError,  // the run itself failed on the database while serving it
    };
    State state = State::NotRun;
    int32_t reported = 0;       // records the terminal said it holds (unsigned 16-bit)
    int32_t read = 0;           // records staged from it in this run
    int32_t accepted = 0;       // filed as accepted swipes
    int32_t rejected = 0;       // filed as rejected swipes
    int32_t duplicates = 0;     // stored already, not filed again
    int32_t failedRecord = 0;   // ReadError: the number of the record that could not be read
    bool acknowledged = false;  // the terminal confirmed the acknowledgement it was sent
    QString unread;             // Unreadable: the values as stored ("地址“x”、通讯端口“7”")
    int16_t heldPort = -1;      // NotReached: its registered port, which another program held (-1 none)

    // The text of the result column ("采集状态").
    QString Text() const;
    // Nothing for the user to follow up: no records, or filed and confirmed.
    bool Good() const;
};

// What the filing of staged rows did.
struct FilingTally {
    int32_t accepted = 0;
    int32_t rejected = 0;
    int32_t duplicates = 0;
};
struct FilingCounts : FilingTally {
    // The same for each terminal (by its address as staged) whose rows were filed.
    std::map<QString, FilingTally> byTerminal;
};

// What a collection shows while it runs. The form implements it with its grid, its state and the progress
// window; the default does nothing.
class CollectView {
public:
    virtual ~CollectView() = default;
    // The form locked (disabled, hourglass; only the run's Cancel usable) or unlocked.
    virtual void Busy(bool /*on*/) {}
    // The progress window shown with a caption and the bar's range 0..max, moved, unloaded.
    virtual void ShowProgress(const QString& /*caption*/, float /*max*/) {}
    virtual void SetProgress(float /*value*/) {}
    virtual void CloseProgress() {}
    // The result column of the terminal at this position of the run's list.
    virtual void TerminalResult(int /*index*/, const QString& /*text*/) {}
    // What the run is doing now, such as the port and speed it is trying.
    virtual void Status(const QString& /*text*/) {}
    // A message box (ui::MsgBox values).
    virtual void Message(const QString& /*prompt*/, int /*buttons*/, const QString& /*title*/) {}
};

// The swipe collection: reads the stored swipes of terminals through the terminal library into T_Collect
// with start and end rows in T_Log, files them as accepted (T_Trans) or rejected (T_TransLost) swipes, and
// tells each terminal whether its records were taken over. No widgets: the form and the tests share it.
//
// Filing is idempotent: a swipe stored already is not stored again, so records that a terminal keeps
// because it missed its acknowledgement do no harm when they are collected again. An accepted swipe is
// known by its terminal, card, date and time; a rejected one by its terminal and what the terminal sent
// (F_Sent: card, date and time as cut from the record, before an unusable part is emptied), so distinct
// unreadable records never count as one. A rejected swipe corrected and re-filed in the rejected-swipe
// list keeps that key on the accepted swipe it becomes (T_Trans.F_Sent), where it is found as well.
// Staged rows carry their fate in F_Flag (kStaged, kFiled, kKept), so the refiling files exactly what was
// read and never filed, each row once.
//
// The condition of the index of the accepted swipes' keys (IX_Trans_Sent, a partial index) as a statement
// writes it on F_Sent, so that SQLite uses the index: its literal stays in the statement's text.
QString SentIndexCondition();

// Workstations share T_Collect: each run marks its rows with its workstation (F_Station), clears only that
// workstation's earlier rows and files only its own, so two collections at once leave each other alone.
class SwipeCollector {
public:
    // F_Flag of a staged row: waiting to be filed; filed; not taken over (the terminal keeps the record).
    static const QString kStaged, kFiled, kKept;

    // operatorId goes into the log rows; title is the caption of the messages (the form's caption).
    SwipeCollector(ado::Connection& conn, QString operatorId, CollectView* view = nullptr,
                   QString title = QStringLiteral("考勤机刷卡"));
    ~SwipeCollector();

    // The run over the terminals in order; results[i] is terminal i's result text and outcomes[i] what
    // happened to it. The terminal exchanges run off the user-interface thread (TerminalLink), so the
    // windows stay painted and Cancel() can end the run at once. False when there is no terminal, when the
    // terminal library cannot be loaded or is in use, when a database error ended the run, or when it was
    // cancelled.
    bool CollectFromTerminals(const std::vector<CollectTerminal>& terminals,
                              std::vector<QString>* results = nullptr,
                              std::vector<CollectOutcome>* outcomes = nullptr);
    // Ends a run at once (from the user-interface thread, while the run waits for a terminal).
    void Cancel();
    bool Cancelled() const { return cancelled_; }

    // Files the staged rows that were never filed, locking the form meanwhile: those staged by any writer
    // and those this workstation read but kept (a read error or a failed filing ended their run, and the
    // terminal that still holds them may be gone). What is stored already counts as a duplicate. False
    // when there is none or a database error stopped it (the message was shown; nothing of this filing
    // stays).
    bool ProcessCollected(FilingCounts* counts = nullptr);

    // Brings a database made by an earlier version up to the columns and indexes the filing needs, and
    // gives the rejected swipes filed before the key a key where it can be told back: all in one
    // transaction, so a failure leaves nothing half done and the next call does it whole.
    static void UpgradeSchema(ado::Connection& conn);

    // The character check of the staged texts: no control character, no quote of either kind.
    static bool IsStorableText(const QString& text);
    // Card number, date "20yy-mm-dd" and time "hh:mm" as cut from a 20-character record.
    static void CutRecord(const char* record20, QString& card, QString& date, QString& time);

    // Rows staged in T_Collect by the last run (all terminals together).
    int32_t StagedRows() const { return staged_; }

    // What F_Sent holds for a record: its card, date and time as cut, before any trimming or emptying.
    static QString SentKey(const QString& card, const QString& date, const QString& time);
    // This workstation as its staged rows are marked: host, user and program folder.
    static QString ThisStation();
    // Called after each terminal's records are staged and before they are filed (tests use it to act at
    // that moment).
    void OnStaged(std::function<void()> hook) { onStaged_ = std::move(hook); }

private:
    // Files the waiting staged rows after rowid `after` in one transaction, marking them filed; the form is
    // locked only when lock. A run files the rows this workstation staged; the refiling every row never
    // filed (see Waiting).
    bool File(int64_t after, bool refiling, bool lock, FilingCounts& counts);
    // Names the staged rows in a state the collection never writes.
    void TellUnknownStates();
    // UpgradeSchema once for this collector.
    void EnsureSchema();
    int64_t LastStagedRowId();
    // The condition on T_Collect of the rows a run or the refiling files, and its bindings from `first`.
    static QString Waiting(bool refiling);
    void BindWaiting(ado::Command& q, int first, int64_t after, bool refiling);
    void MarkStaged(int64_t after, bool refiling, const QString& flag);
    void WriteLog(int32_t count, const QString& note);
    // Runs exchanges on the link thread (see TerminalLink); false when cancelled.
    bool Exchange(std::function<void(TerminalLink::Job&)> work,
                  const std::function<void(TerminalLink::Job&)>& tick = {});

    ado::Connection& conn_;
    QString operator_;
    CollectView* view_;
    std::unique_ptr<CollectView> none_;
    QString title_;
    int32_t staged_ = 0;
    bool cancelled_ = false;
    bool schemaChecked_ = false;
    QString station_;
    std::function<void()> onStaged_;
    std::shared_ptr<TerminalLink::Job> job_;
};
