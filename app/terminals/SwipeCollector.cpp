#include "terminals/SwipeCollector.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QSysInfo>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "mkdb/MakeDatabase.h"
#include "shell/DbOperation.h"
#include "shell/modPublic.h"
#include "terminals/TerminalLink.h"
#include "terminals/TerminalReach.h"
#include "terminals/modQuelvix.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kErrMsgWidth = 50;  // T_TransLost.F_ErrMsg
constexpr int kRepeats = 3;       // requests of a record again after a failed read; also the requests of
                                  // the next record again after the terminal missed one

QString Res(int id, const char* fallback) {
    const QString s = ui::LoadResString(id);
    return s.isEmpty() ? QString::fromUtf8(fallback) : s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

bool IsValidDate(const QString& s) {
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < u'0' || s[i] > u'9') return false;
    return QDate(s.left(4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt()).isValid();
}

bool IsValidTime(const QString& s) {
    if (s.size() != 5 || s[2] != u':') return false;
    for (int i : {0, 1, 3, 4})
        if (s[i] < u'0' || s[i] > u'9') return false;
    return s.left(2).toInt() <= 23 && s.mid(3, 2).toInt() <= 59;
}

bool IsNormalCard(const QString& card) {
    for (QChar c : card)
        if (c.unicode() < 32 || c.unicode() > 127) return false;
    return true;
}

// A card as the look-up tells cards apart: trimmed, Latin letters without case. Two employees whose stored
// cards are one card so read (another program stored them; the employee editor refuses it) cannot be told
// apart by a swipe.
QString CardKey(const QString& card) {
    QString key = vb::TrimKeyBlanks(card);
    for (QChar& c : key)
        if (c.unicode() < 128) c = c.toLower();
    return key;
}

// The rejection of a swipe whose card several employees hold, naming them (the reason column keeps 50
// characters).
QString DuplicateCardText(const QStringList& ids) {
    return QStringLiteral("卡号重复(员工%1都持有该卡)").arg(ids.join(QStringLiteral("、")));
}

// An employee who holds a card, his values as stored.
struct CardHolder {
    QString empId, name, dept, card;
};

// Every employee who holds a card, by CardKey, in the order of their numbers. A failed read throws: it is
// the filing's failure, never an unknown card.
QHash<QString, std::vector<CardHolder>> CardHolders(ado::Connection& conn) {
    QHash<QString, std::vector<CardHolder>> holders;
    ado::Command all(conn,
                     QStringLiteral("select F_EmpID,F_Name,F_Dept,F_CardID from T_Emp order by F_EmpID"));
    for (const auto& row : all.Rows()) {
        CardHolder h{Text(row[0]), Text(row[1]), Text(row[2]), Text(row[3])};
        const QString key = CardKey(h.card);
        if (!key.isEmpty()) holders[key].push_back(std::move(h));
    }
    return holders;
}

// Holds the terminal link for one run, so no other window's command talks to the terminals meanwhile.
class LinkHold {
public:
    LinkHold() : held_(TerminalLink::Take()) {}
    ~LinkHold() {
        if (held_) TerminalLink::Release();
    }
    bool Held() const { return held_; }

private:
    bool held_;
};

// The port is closed from this thread only while no work item uses the library; a cancelled one closes
// it itself when it ends.
void CloseLink() {
    if (!TerminalLink::Busy()) Quelvix::CloseComm();
}

// The record count as the terminal sends it: four hexadecimal digits, unsigned. The library hands it
// over as a 16-bit signed number whose -1 means that the start failed.
int32_t RecordCount(int16_t r) {
    return r == -1 ? -1 : static_cast<int32_t>(static_cast<uint16_t>(r));
}

}  // namespace

const QString SwipeCollector::kStaged = QStringLiteral("1");
const QString SwipeCollector::kFiled = QStringLiteral("2");
const QString SwipeCollector::kKept = QStringLiteral("3");

QString CollectOutcome::Text() const {
    const QString total = QStringLiteral("共%1条：").arg(reported);
    const QString kept = QStringLiteral("，记录留在考勤机中");
    switch (state) {
        case State::NotRun:
            return QString();
        case State::Unreadable:
            return unread + QStringLiteral("无法读取，未采集");
        case State::NotReached:
            return heldPort >= 0 ? PortInUseText(heldPort) : QStringLiteral("无法连接");
        case State::StartFailed:
            return QStringLiteral("通讯失败");
        case State::Empty:
            return QStringLiteral("0");
        case State::Filed:
        case State::Unfinished: {
            QString t =
                total + QStringLiteral("读取%1，入库%2，拒收%3").arg(read).arg(accepted).arg(rejected);
            if (duplicates > 0) t += QStringLiteral("，重复%1").arg(duplicates);
            if (state == State::Unfinished) return t + QStringLiteral("，未读完") + kept;
            return t + (acknowledged ? QStringLiteral("，已确认") : QStringLiteral("，终端未确认采集结果"));
        }
        case State::ReadError:
            return total + QStringLiteral("第%1条读取出错，未入库").arg(failedRecord) + kept;
        case State::FilingFailed:
            return total + QStringLiteral("读取%1，写数据库出错，未入库").arg(read) + kept;
        case State::Refiled: {
            QString t = total + QStringLiteral("读取%1，重写数据库：入库%2，拒收%3").arg(read).arg(accepted).arg(rejected);
            if (duplicates > 0) t += QStringLiteral("，重复%1").arg(duplicates);
            return t + kept;
        }
        case State::Cancelled:
            return QStringLiteral("已取消") + kept;
        case State::DatabaseError:
            return QStringLiteral("写数据库出错") + kept;
    }
    return QString();
}

bool CollectOutcome::Good() const {
    return state == State::Empty || (state == State::Filed && acknowledged);
}

SwipeCollector::SwipeCollector(ado::Connection& conn, QString operatorId, CollectView* view, QString title)
    : conn_(conn),
      operator_(std::move(operatorId)),
      view_(view),
      none_(std::make_unique<CollectView>()),
      title_(std::move(title)),
      station_(ThisStation()) {
    if (!view_) view_ = none_.get();
}

QString SwipeCollector::SentKey(const QString& card, const QString& date, const QString& time) {
    // A tab never occurs in a staged text (no control character passes the character check).
    return card + u'\t' + date + u'\t' + time;
}

QString SwipeCollector::ThisStation() {
    return QSysInfo::machineHostName() + u'/' + QString::number(::getuid()) + u'/' + AppPath();
}

SwipeCollector::~SwipeCollector() = default;

bool SwipeCollector::IsStorableText(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 31 || u == u'"' || u == u'\'') return false;
    }
    return true;
}

void SwipeCollector::CutRecord(const char* r, QString& card, QString& date, QString& time) {
    card.clear();
    for (int i = 0; i < 4; ++i) card += QChar(HexDigit(r[2 * i]) * 16 + HexDigit(r[2 * i + 1]));
    const QString rec = QString::fromLatin1(r, 20);
    date = QStringLiteral("20") + rec.mid(8, 2) + u'-' + rec.mid(10, 2) + u'-' + rec.mid(12, 2);
    time = rec.mid(14, 2) + u':' + rec.mid(16, 2);
}

int64_t SwipeCollector::LastStagedRowId() {
    ado::Command q(conn_, QStringLiteral("select max(rowid) from T_Collect"));
    const auto rows = q.Rows();
    return rows.empty() || rows[0].empty() || rows[0][0].isNull() ? 0 : rows[0][0].toLongLong();
}

QString SwipeCollector::Waiting(bool refiling) {
    // A run files the rows it staged itself. The refiling files every row never filed: those staged by any
    // writer, and those this workstation read but kept (a read error, a failed filing).
    return refiling ? QStringLiteral("rowid > ? and (F_Flag=? or (F_Flag=? and F_Station=?))")
                    : QStringLiteral("rowid > ? and F_Flag=? and F_Station=?");
}

void SwipeCollector::BindWaiting(ado::Command& q, int first, int64_t after, bool refiling) {
    q.Bind(first, static_cast<qlonglong>(after)).Bind(first + 1, kStaged);
    if (refiling)
        q.Bind(first + 2, kKept).Bind(first + 3, station_);
    else
        q.Bind(first + 2, station_);
}

void SwipeCollector::MarkStaged(int64_t after, bool refiling, const QString& flag) {
    ado::Command mark(conn_, QStringLiteral("update T_Collect set F_Flag=? where ") + Waiting(refiling));
    mark.Bind(1, flag);
    BindWaiting(mark, 2, after, refiling);
    mark.Execute();
}

void SwipeCollector::WriteLog(int32_t count, const QString& note) {
    const QDateTime now = QDateTime::currentDateTime();
    ado::Command log(conn_, QStringLiteral("Insert into T_Log (F_Date,F_Time,F_Operator,F_RecCnt,F_Note) "
                                           " Values(?,?,?,?,?)"));
    log.Bind(1, now.toString(QStringLiteral("yyyy-MM-dd")))
        .Bind(2, now.toString(QStringLiteral("hh:mm:ss")))
        .Bind(3, operator_)
        .Bind(4, static_cast<qlonglong>(count))
        .Bind(5, note)
        .Execute();
}

void SwipeCollector::Cancel() {
    cancelled_ = true;
    if (job_) TerminalLink::Cancel(*job_);
}

bool SwipeCollector::Exchange(std::function<void(TerminalLink::Job&)> work,
                              const std::function<void(TerminalLink::Job&)>& tick) {
    if (cancelled_) return false;
    auto job = std::make_shared<TerminalLink::Job>();
    job_ = job;
    // The work holds the job itself: a cancelled one outlives this call.
    const bool done = TerminalLink::Run(
        job, [job, work = std::move(work)] { work(*job); },
        [&] {
            if (tick) tick(*job);
        });
    if (!done) cancelled_ = true;
    return done;
}

bool SwipeCollector::CollectFromTerminals(const std::vector<CollectTerminal>& terminals,
                                          std::vector<QString>* results,
                                          std::vector<CollectOutcome>* outcomes) {
    std::vector<CollectOutcome> out(terminals.size());
    auto hand = [&] {
        if (results) {
            results->clear();
            for (const CollectOutcome& o : out) results->push_back(o.Text());
        }
        if (outcomes) *outcomes = out;
    };
    hand();
    cancelled_ = false;
    if (terminals.empty()) return false;
    QString noLibrary;
    if (!Quelvix::Load(&noLibrary)) {
        view_->Message(noLibrary, ui::vbExclamation, QStringLiteral("系统提示"));
        return false;
    }
    LinkHold hold;
    if (!hold.Held()) {
        view_->Message(TerminalLink::BusyMessage(), ui::vbInformation, QStringLiteral("系统提示"));
        return false;
    }

    // The run lets window events through while it waits for the terminals: nothing may take the database
    // from beneath it meanwhile.
    DbOperation database;
    auto show = [&](std::size_t i) { view_->TerminalResult(static_cast<int>(i), out[i].Text()); };
    // The acknowledgement; true when the terminal confirmed it.
    auto acknowledge = [&](uint8_t flag) {
        auto confirmed = std::make_shared<std::atomic<bool>>(false);
        Exchange([confirmed, flag](TerminalLink::Job&) {
            confirmed->store(Quelvix::POS_StopRecordAquire(flag) == 0);
        });
        return confirmed->load();
    };

    view_->Busy(true);
    staged_ = 0;
    std::size_t current = 0;
    // A failed filing has told its failure; the same failure met again by what follows it is not told twice.
    bool filingTold = false;
    try {
        EnsureSchema();
        // Only this workstation's earlier rows (and those of versions that did not mark them): another
        // workstation may be collecting right now. A row that was read but never filed stays until the
        // refiling or a later collection has stored its record: the terminal that holds it may be gone.
        ado::Command clear(
            conn_,
            QStringLiteral(
                "delete from T_Collect where F_Station='' or F_Station is null or (F_Station=? and "
                "(F_Flag is null or F_Flag not in (?,?) or exists(select 1 from T_TransLost l where "
                "l.F_Sent=T_Collect.F_Sent and l.F_DcuID=T_Collect.F_DcuID) or exists(select 1 from "
                "T_Trans t where t.F_Sent=T_Collect.F_Sent and t.") +
                SentIndexCondition() +
                QStringLiteral(" and t.F_DcuID=T_Collect.F_DcuID) "
                               "or exists(select 1 from T_Trans t where t.F_CardID=T_Collect.F_WorkNo and "
                               "t.F_Date=T_Collect.F_KQDate and t.F_Time=T_Collect.F_KQTime and "
                               "t.F_DcuID=T_Collect.F_DcuID)))"));
        clear.Bind(1, station_).Bind(2, kStaged).Bind(3, kKept).Execute();
        ado::Command stage(conn_, QStringLiteral("Insert into T_Collect (F_WorkNo,F_KQDate,F_KQTime,F_DcuID,"
                                                 "F_Door,F_Flag,F_Sent,F_Station) values(?,?,?,?,?,?,?,?)"));
        for (current = 0; current < terminals.size() && !cancelled_; ++current) {
            const std::size_t i = current;
            CollectOutcome& o = out[i];
            const CollectTerminal& t = terminals[i];
            const QString name = vb::Trim(t.name);
            // An address, port or speed that cannot be read would reach another terminal, or this one on
            // another line: nothing is sent.
            const TerminalReach reach = TerminalReach::Of(t.address, t.port, t.speed);
            if (!reach.Readable()) {
                o.state = CollectOutcome::State::Unreadable;
                o.unread = reach.Unread();
                show(i);
                continue;
            }
            const uint8_t address = reach.Address();
            const QString addressText = QString::number(address);

            // Where it is registered; else wherever it answers. Then the start of the transfer.
            auto count = std::make_shared<std::atomic<int32_t>>(-2);  // -2 not reached, -1 start failed
            auto held = std::make_shared<std::atomic<bool>>(false);   // another program holds the port
            const int16_t port = reach.Port(), speed = reach.Speed();
            const QString trying = QStringLiteral("正在连接考勤机[") + name + QStringLiteral("]：");
            view_->Status(trying + ProbeText(port, speed));
            const bool reached = Exchange(
                [count, held, port, speed, address](TerminalLink::Job& job) {
                    bool ok = false;
                    if (Quelvix::OpenComm(port, static_cast<uint8_t>(speed)) == 0) {
                        Quelvix::SetPosAddress(address);
                        ok = Quelvix::POS_IsReady() >= 0;
                    } else {
                        held->store(Quelvix::PortInUse());
                    }
                    if (!ok && !job.Cancelled()) {
                        bool opened = false;
                        int16_t foundPort = 0, foundSpeed = 0;
                        ok = TestPosReady(address, opened, foundPort, foundSpeed, &job);
                    }
                    if (ok && !job.Cancelled()) count->store(RecordCount(Quelvix::POS_StartRecordAquire()));
                },
                [&](TerminalLink::Job& job) {
                    if (job.port.load() >= 0)
                        view_->Status(trying + ProbeText(job.port.load(), job.speed.load()));
                });
            view_->Status(QString());
            if (!reached) {
                o.state = CollectOutcome::State::Cancelled;
                show(i);
                break;
            }
            const int32_t n = count->load();
            if (n == -2) {
                o.state = CollectOutcome::State::NotReached;
                if (held->load()) o.heldPort = port;
                show(i);
                continue;
            }
            if (n == -1) {
                o.state = CollectOutcome::State::StartFailed;
                show(i);
                continue;
            }
            o.reported = n;
            if (n == 0) {
                o.state = CollectOutcome::State::Empty;
                o.acknowledged = acknowledge(1);
                show(i);
                continue;
            }

            view_->ShowProgress(Res(1153, "正在采集[") + name + Res(1154, "]的数据,请稍候..."),
                                static_cast<float>(n) + 1);
            WriteLog(n,
                     QStringLiteral("开始从-") + name + u'(' + addressText + QStringLiteral(")提取刷卡记录"));
            view_->TerminalResult(static_cast<int>(i), QString::number(n));

            // The records, read off this thread. A record that still fails after its repeats ends the
            // reading: the line is likely gone, and every further record would cost its time-outs again.
            struct Reading {
                std::vector<std::array<char, 20>> records;
                bool ended = false;  // the terminal said that it has no more
                int32_t failedAt = 0;
            };
            auto reading = std::make_shared<Reading>();
            reading->records.reserve(static_cast<std::size_t>(n));
            const bool readDone = Exchange(
                [reading, n](TerminalLink::Job& job) {
                    std::array<char, 20> buffer;
                    for (int32_t k = 1; k <= n + 1 && !job.Cancelled(); ++k) {
                        // A request the terminal never heard is asked again without counting as one of
                        // the n + 1, at most kRepeats times in a row.
                        for (int lost = 0;; ++lost) {
                            buffer.fill(' ');
                            const int16_t r = Quelvix::POS_GetNextFrame(buffer.data());
                            job.progress.store(k);
                            if (r == 1) {
                                reading->ended = true;
                                return;
                            }
                            if (r == 0) break;
                            bool got = false;
                            for (int attempt = 0; attempt < kRepeats && !got && !job.Cancelled(); ++attempt)
                                got = Quelvix::POS_GetFrameAgain(buffer.data()) >= 0;
                            // The repeat is the record read just before: the request went astray and the
                            // terminal still holds the next record. Otherwise the reply was lost and the
                            // repeat is the record asked for.
                            const bool unheard =
                                got && !reading->records.empty() && reading->records.back() == buffer;
                            if (got && !unheard) break;
                            if (!got || lost >= kRepeats || job.Cancelled()) {
                                if (!job.Cancelled()) reading->failedAt = k;
                                return;
                            }
                        }
                        reading->records.push_back(buffer);
                    }
                },
                [&](TerminalLink::Job& job) { view_->SetProgress(static_cast<float>(job.progress.load())); });
            if (!readDone) {
                o.state = CollectOutcome::State::Cancelled;
                view_->CloseProgress();
                show(i);
                break;
            }

            int64_t mark = 0;
            {
                ado::Transaction tx(conn_);
                // Taken within the write lock: another workstation clearing its rows at the table's end
                // in between would let this run's rows take row ids below the mark, and they would not be
                // filed.
                mark = LastStagedRowId();
                for (const auto& record : reading->records) {
                    if (vb::Trim(QString::fromLatin1(record.data(), 20)).isEmpty()) continue;
                    QString card, date, time;
                    CutRecord(record.data(), card, date, time);
                    if (!IsStorableText(card) || !IsStorableText(date) || !IsStorableText(time)) continue;
                    ++staged_;
                    ++o.read;
                    stage.Bind(1, vb::Trim(card))
                        .Bind(2, vb::Trim(date))
                        .Bind(3, vb::Trim(time))
                        .Bind(4, addressText)
                        .Bind(5, name)
                        .Bind(6, kStaged)
                        .Bind(7, SentKey(card, date, time))
                        .Bind(8, station_)
                        .Execute();
                }
                tx.Commit();
            }
            WriteLog(staged_,
                     QStringLiteral("完成从-") + name + u'(' + addressText + QStringLiteral(")提取刷卡记录"));
            if (onStaged_) onStaged_();
            // Taken over only when every record came: up to the end marker, or as many as were reported.
            const bool complete = reading->ended || reading->records.size() >= static_cast<std::size_t>(n);

            // Only this terminal's rows are filed: earlier terminals' rows were filed (or refused) already.
            bool filed = false;
            if (reading->failedAt > 0) {
                o.state = CollectOutcome::State::ReadError;
                o.failedRecord = reading->failedAt;
                view_->CloseProgress();
            } else if (o.read == 0) {
                // Every record was blank or unfit to store: skipped as such records are beside good ones.
                // Nothing failed, so the terminal is told they were taken over.
                o.state = CollectOutcome::State::Filed;
                filed = true;
                view_->CloseProgress();
            } else {
                FilingCounts counts;
                filed = File(mark, false, false, counts);
                filingTold = !filed;
                o.state = filed ? CollectOutcome::State::Filed : CollectOutcome::State::FilingFailed;
                o.accepted = counts.accepted;
                o.rejected = counts.rejected;
                o.duplicates = counts.duplicates;
            }
            if (filed && !complete) o.state = CollectOutcome::State::Unfinished;
            // The terminal keeps what it is told was not taken over: a later collection reads those records
            // again, and the refiling files these rows should the terminal never deliver them.
            if (!filed) MarkStaged(mark, false, kKept);
            filingTold = false;
            o.acknowledged = acknowledge(filed && complete ? 0 : 1);
            show(i);
        }
    } catch (const ado::Error& e) {
        // The terminal being served got no acknowledgement and keeps its records.
        CloseLink();
        if (current < out.size()) {
            out[current].state = CollectOutcome::State::DatabaseError;
            show(current);
        }
        hand();
        view_->CloseProgress();
        view_->Busy(false);
        if (!filingTold)
            view_->Message(Res(1, "保存未成功！") + gDoubleCrLf + e.Description, ui::vbExclamation, title_);
        return false;
    }

    CloseLink();
    hand();
    view_->Busy(false);
    view_->CloseProgress();
    return !cancelled_;
}

bool SwipeCollector::ProcessCollected(FilingCounts* counts) {
    FilingCounts c;
    const bool ok = File(std::numeric_limits<int64_t>::min(), true, true, c);
    if (counts) *counts = c;
    TellUnknownStates();
    return ok;
}

void SwipeCollector::TellUnknownStates() {
    // A staged row whose state is none the collection writes (another writer's '1 ', none) is neither
    // waiting nor filed: it is named, never passed over as if there were nothing to file.
    try {
        ado::Command odd(conn_, QStringLiteral("select count(*), min(ifnull(F_Flag,'')) from T_Collect where "
                                               "F_Flag is null or F_Flag not in (?,?,?)"));
        odd.Bind(1, kStaged).Bind(2, kFiled).Bind(3, kKept);
        const auto rows = odd.Rows();
        const qlonglong n = rows.empty() ? 0 : rows[0][0].toLongLong();
        if (n > 0)
            view_->Message(
                QStringLiteral("采集数据表中有%1条记录的处理状态（F_Flag）无法读取：“%2”，这些记录没有处理。")
                    .arg(n)
                    .arg(vb::Text(rows[0][1])),
                ui::vbExclamation, title_);
    } catch (const ado::Error& e) {
        view_->Message(Res(1, "保存未成功！") + gDoubleCrLf + e.Description, ui::vbExclamation, title_);
    }
}

QString SentIndexCondition() {
    return QStringLiteral("F_Sent<>") + ado::Constants(QStringLiteral("''"));
}

namespace {

bool HasColumn(ado::Connection& conn, const QString& table, const QString& column) {
    ado::Command info(conn, QStringLiteral("PRAGMA table_info(") + table + u')');
    for (const auto& row : info.Rows())
        if (row.size() > 1 && row[1].toString().compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

void SwipeCollector::UpgradeSchema(ado::Connection& conn) {
    // One transaction, taken for writing before anything is looked at: the columns, the keys of the
    // rejected swipes filed before, and the indexes land together or not at all, and no other workstation
    // adds a column in between. A failure leaves the database as it was, to be upgraded whole next time.
    ado::Transaction tx(conn);
    for (const mkdb::LaterColumns& later : mkdb::LaterColumnList()) {
        const QString table = QString::fromLatin1(later.table);
        for (const char* d : later.definitions) {
            const QString definition = QString::fromLatin1(d);
            if (HasColumn(conn, table, definition.section(u' ', 0, 0))) continue;
            conn.ExecuteNative(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") +
                               definition);
        }
    }
    // Databases made before the duplicate check lack these; a plain index, as rows filed twice by then may
    // exist and must stay readable.
    conn.ExecuteNative(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS IX_Trans_Swipe ON T_Trans(F_CardID, F_Date, F_Time, F_DcuID)"));
    conn.ExecuteNative(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS IX_TransLost_Swipe ON T_TransLost(F_CardID, F_Date, F_Time, F_DcuID)"));
    conn.ExecuteNative(
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_TransLost_Sent ON T_TransLost(F_Sent, F_DcuID)"));
    conn.ExecuteNative(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS IX_Trans_Sent ON T_Trans(F_Sent, F_DcuID) WHERE F_Sent<>''"));
    // Rejected swipes filed without a key (before the column existed): where nothing was emptied, the
    // stored parts are what the terminal sent, so those records are known again when a terminal delivers
    // them once more. A terminal sends four card characters, blank-padded on the right, which the filing
    // trimmed. Every filing writes a key, so this finds only such rows, and a database whose earlier
    // upgrade stopped half-way gets them now. An emptied part cannot be told back; such a row keeps no key
    // and matches nothing.
    ado::Command known(
        conn,
        QStringLiteral("update T_TransLost set F_Sent=F_CardID||case when length(F_CardID)<4 then "
                       "substr('    ',1,4-length(F_CardID)) else '' end||char(9)||F_Date||char(9)||F_Time "
                       "where F_Sent='' and F_Date<>'' and F_Time<>'' and "
                       "(F_CardID<>'' or F_ErrMsg like ?)"));
    known.Bind(1, Res(1158, "卡号为空") + u'%').Execute();
    tx.Commit();
}

void SwipeCollector::EnsureSchema() {
    if (schemaChecked_) return;
    UpgradeSchema(conn_);
    schemaChecked_ = true;
}

bool SwipeCollector::File(int64_t after, bool refiling, bool lock, FilingCounts& counts) {
    counts = FilingCounts{};
    bool locked = false;
    try {
        EnsureSchema();
        // Read and marked within the one transaction, so what is marked filed is exactly what was filed.
        ado::Transaction tx(conn_);
        ado::Command staged(
            conn_, QStringLiteral("select F_WorkNo,F_KQDate,F_KQTime,F_DcuID,F_Door,F_Sent from T_Collect "
                                  "where ") +
                       Waiting(refiling) + QStringLiteral(" order by F_WorkNo,F_KQDate,F_KQTime"));
        BindWaiting(staged, 1, after, refiling);
        const std::vector<std::vector<QVariant>> rows = staged.Rows();
        if (rows.empty()) return false;

        if (lock) {
            view_->Busy(true);
            locked = true;
        }
        const QHash<QString, std::vector<CardHolder>> holders = CardHolders(conn_);
        view_->ShowProgress(Res(1162, "正在处理采集的数据..."), static_cast<float>(rows.size()) + 1);

        ado::Command accept(conn_,
                            QStringLiteral("Insert into T_Trans (F_Date,F_Time,F_CardID,F_DcuID,F_Door,"
                                           "F_EmpID,F_Name,F_Dept) values (?,?,?,?,?,?,?,?)"));
        ado::Command reject(conn_,
                            QStringLiteral("Insert into T_TransLost (F_LoadDate,F_ErrMsg,F_CardID,F_Date,"
                                           "F_Time, F_DcuID,F_Door,F_EmpID,F_Name,F_Dept,F_Sent) "
                                           " values (?,?,?,?,?,?,?,?,?,?,?)"));
        // The same swipe stored already: accepted, or rejected (and maybe corrected and re-filed since). A
        // rejected one is known by what the terminal sent, whatever of it was emptied or corrected; the
        // accepted swipe a corrected one became keeps that key.
        ado::Command inTrans(conn_, QStringLiteral("select 1 from T_Trans where F_CardID=? and F_Date=? and "
                                                   "F_Time=? and F_DcuID=? limit 1"));
        // One statement for both keyed tables: it runs for every row.
        ado::Command inSent(conn_, QStringLiteral("select 1 from T_TransLost where F_Sent=? and F_DcuID=? "
                                                  "union all select 1 from T_Trans where F_Sent=? and ") +
                                       SentIndexCondition() + QStringLiteral(" and F_DcuID=? limit 1"));
        auto found = [](ado::Command& q, const QString& card, const QString& date, const QString& time,
                        const QString& address) {
            q.Bind(1, card).Bind(2, date).Bind(3, time).Bind(4, address);
            return !q.Rows().empty();
        };
        auto foundSent = [&inSent](const QString& sent, const QString& address) {
            inSent.Bind(1, sent).Bind(2, address).Bind(3, sent).Bind(4, address);
            return !inSent.Rows().empty();
        };
        const QString noCard = Res(1158, "卡号为空");
        const QString badCard = Res(1165, "卡号不正常");
        const QString badDate = Res(1160, "考勤日期非法");
        const QString badTime = Res(1161, "考勤时间非法");
        const QString unknownCard = Res(1164, "未登记卡(该卡未入员工资料库)");

        for (std::size_t i = 0; i < rows.size(); ++i) {
            view_->SetProgress(static_cast<float>(i));
            const auto& row = rows[i];
            // As staged: the collection stages them trimmed, so blanks at the ends are another writer's, and
            // a date or time so written is rejected as written, never filed made over.
            QString card = Text(row[0]);
            QString date = Text(row[1]);
            QString time = Text(row[2]);
            const QString address = Text(row[3]);
            const QString door = Text(row[4]);
            // Rows staged by other writers carry no key: theirs is what they staged.
            QString sent = Text(row[5]);
            if (sent.isEmpty()) sent = SentKey(card, date, time);
            QString reason;
            bool valid = true;

            if (vb::Trim(card).isEmpty()) {
                valid = false;
                reason = noCard;
            } else if (!IsNormalCard(card)) {
                valid = false;
                reason = badCard;
                card.clear();
            }
            if (!IsValidDate(date)) {
                valid = false;
                if (!reason.isEmpty()) reason += u'-';
                reason += badDate;
                date.clear();
            }
            if (!IsValidTime(time)) {
                valid = false;
                if (!reason.isEmpty()) reason += u'-';
                reason += badTime;
                time.clear();
            }

            FilingTally& own = counts.byTerminal[vb::Trim(address)];
            if ((valid && found(inTrans, card, date, time, address)) || foundSent(sent, address)) {
                ++counts.duplicates;
                ++own.duplicates;
                continue;
            }
            if (valid) {
                // The employee whose card is the swipe's card as stored (Latin case aside); a card that two
                // employees hold is filed under neither, and the rejection names them.
                const auto it = holders.constFind(CardKey(card));
                const std::vector<CardHolder>* held = it == holders.cend() ? nullptr : &*it;
                if (held && held->size() > 1) {
                    QStringList ids;
                    for (const CardHolder& h : *held) ids << h.empId;
                    reason = DuplicateCardText(ids);
                } else if (held && held->front().card.size() == card.size()) {
                    const CardHolder& h = held->front();
                    accept.Bind(1, date)
                        .Bind(2, time)
                        .Bind(3, card)
                        .Bind(4, address)
                        .Bind(5, door)
                        .Bind(6, h.empId)
                        .Bind(7, h.name)
                        .Bind(8, h.dept)
                        .Execute();
                    ++counts.accepted;
                    ++own.accepted;
                    continue;
                } else if (held) {
                    // His card as stored differs from the swipe's by blanks at the ends: named, not filed.
                    reason = QStringLiteral("卡号与员工%1的卡号“%2”不完全相同")
                                 .arg(held->front().empId, held->front().card);
                } else {
                    reason = unknownCard + u' ';
                }
            }
            const QString errMsg = vb::CutToWidth(reason, kErrMsgWidth);

            const QString loadDate =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            reject.Bind(1, loadDate)
                .Bind(2, errMsg)
                .Bind(3, card)
                .Bind(4, date)
                .Bind(5, time)
                .Bind(6, address)
                .Bind(7, door)
                .Bind(8, QString())
                .Bind(9, QString())
                .Bind(10, QString())
                .Bind(11, sent)
                .Execute();
            ++counts.rejected;
            ++own.rejected;
        }
        MarkStaged(after, refiling, kFiled);
        tx.Commit();
    } catch (const ado::Error& e) {
        if (locked) view_->Busy(false);
        view_->CloseProgress();
        view_->Message(Res(1, "保存未成功！") + gDoubleCrLf + e.Description, ui::vbExclamation, title_);
        return false;
    }
    if (locked) view_->Busy(false);
    view_->CloseProgress();
    return true;
}
