#include "terminals/SwipeCollector.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <cmath>
#include <cstring>
#include <limits>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "core/clsEmp.h"
#include "shell/modPublic.h"
#include "terminals/modQuelvix.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kErrMsgWidth = 50;  // T_TransLost.F_ErrMsg
constexpr int kRepeats = 3;       // requests of a record again after a failed read
// A staging batch is committed after this long, so other workstations are never locked out for long while
// a slow line delivers its records, and the database is not synced once per record either.
constexpr qint64 kBatchMs = 500;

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

// The address byte of a grid text; -1 when it is no number from 0 to 255.
int AddressOf(const QString& text) {
    const double v = std::nearbyint(vb::Val(text));
    return v >= 0 && v <= 255 ? static_cast<int>(v) : -1;
}

// Staged rows are committed in short batches (see kBatchMs); an uncommitted batch is rolled back when
// the run ends by an error.
class StagingBatch {
public:
    explicit StagingBatch(ado::Connection& conn) : conn_(conn) {}
    ~StagingBatch() {
        if (open_) {
            try {
                conn_.RollbackTrans();
            } catch (...) {
            }
        }
    }
    void Begin() {
        if (open_) return;
        conn_.BeginTrans();
        open_ = true;
        clock_.start();
    }
    void CommitIfDue() {
        if (open_ && clock_.elapsed() >= kBatchMs) Commit();
    }
    void Commit() {
        if (!open_) return;
        conn_.CommitTrans();
        open_ = false;
    }

private:
    ado::Connection& conn_;
    bool open_ = false;
    QElapsedTimer clock_;
};

}  // namespace

SwipeCollector::SwipeCollector(ado::Connection& conn, QString operatorId, CollectView* view, QString title)
    : conn_(conn), operator_(std::move(operatorId)), view_(view ? view : &none_), title_(std::move(title)) {}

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

bool SwipeCollector::CollectFromTerminals(const std::vector<CollectTerminal>& terminals,
                                          std::vector<QString>* results) {
    if (results) results->assign(terminals.size(), QString());
    if (terminals.empty()) return false;
    QString noLibrary;
    if (!Quelvix::Load(&noLibrary)) {
        view_->Message(noLibrary, ui::vbExclamation, QStringLiteral("系统提示"));
        return false;
    }

    auto result = [&](std::size_t i, const QString& text) {
        if (results) (*results)[i] = text;
        view_->TerminalResult(static_cast<int>(i), text);
    };

    view_->Busy(true);
    staged_ = 0;
    try {
        conn_.Execute(QStringLiteral("delete from T_Collect"));
        ado::Command stage(conn_, QStringLiteral("Insert into T_Collect (F_WorkNo,F_KQDate,F_KQTime,F_DcuID,"
                                                 "F_Door,F_Flag) values(?,?,?,?,?,'1')"));
        for (std::size_t i = 0; i < terminals.size(); ++i) {
            const CollectTerminal& t = terminals[i];
            const int address = AddressOf(t.address);
            const QString name = vb::Trim(t.name);
            const QString addressText = QString::number(address);

            // Where it is registered; else wherever it answers.
            bool reached = false;
            if (address >= 0) {
                const auto a = static_cast<uint8_t>(address);
                if (Quelvix::OpenComm(t.port, static_cast<uint8_t>(t.speed)) == 0) {
                    Quelvix::SetPosAddress(a);
                    reached = Quelvix::POS_IsReady() >= 0;
                }
                if (!reached) {
                    bool opened = false;
                    int16_t foundPort = 0, foundSpeed = 0;
                    reached = TestPosReady(a, opened, foundPort, foundSpeed);
                }
            }
            if (!reached) {
                result(i, QStringLiteral("无法连接"));
                continue;
            }

            bool readError = false;
            const int16_t n = Quelvix::POS_StartRecordAquire();
            if (n < 0) {
                result(i, QStringLiteral("通讯失败"));
                continue;
            }
            if (n == 0) {
                result(i, QStringLiteral("0"));
                Quelvix::POS_StopRecordAquire(1);
                continue;
            }

            view_->ShowProgress(Res(1153, "正在采集[") + name + Res(1154, "]的数据,请稍候..."),
                                static_cast<float>(n) + 1);
            WriteLog(n,
                     QStringLiteral("开始从-") + name + u'(' + addressText + QStringLiteral(")提取刷卡记录"));
            result(i, QString::number(n));

            const int64_t mark = LastStagedRowId();
            {
                StagingBatch batch(conn_);
                char buffer[20];
                for (int32_t k = 1; k <= static_cast<int32_t>(n) + 1; ++k) {
                    std::memset(buffer, ' ', sizeof buffer);
                    const int16_t r = Quelvix::POS_GetNextFrame(buffer);
                    view_->SetProgress(static_cast<float>(k));
                    if (r == 1) break;
                    if (r != 0) {
                        // Any failed read means the terminal may not drop its records this time.
                        readError = true;
                        bool got = false;
                        for (int attempt = 0; attempt < kRepeats && !got; ++attempt)
                            got = Quelvix::POS_GetFrameAgain(buffer) >= 0;
                        if (!got) continue;
                    }
                    if (vb::Trim(QString::fromLatin1(buffer, sizeof buffer)).isEmpty()) continue;

                    QString card, date, time;
                    CutRecord(buffer, card, date, time);
                    if (!IsStorableText(card) || !IsStorableText(date) || !IsStorableText(time)) continue;

                    batch.Begin();
                    ++staged_;
                    stage.Bind(1, vb::Trim(card))
                        .Bind(2, vb::Trim(date))
                        .Bind(3, vb::Trim(time))
                        .Bind(4, addressText)
                        .Bind(5, name)
                        .Execute();
                    batch.CommitIfDue();
                }
                batch.Commit();
            }

            WriteLog(staged_,
                     QStringLiteral("完成从-") + name + u'(' + addressText + QStringLiteral(")提取刷卡记录"));

            // Only this terminal's rows are filed: earlier terminals' rows were filed (or refused) already.
            const bool filed = !readError && File(mark, false);
            Quelvix::POS_StopRecordAquire(filed ? 0 : 1);
        }
    } catch (const ado::Error& e) {
        // The terminal being read got no acknowledgement and keeps its records.
        Quelvix::CloseComm();
        view_->CloseProgress();
        view_->Busy(false);
        view_->Message(Res(1, "保存未成功！") + gDoubleCrLf + e.Description, ui::vbInformation, title_);
        return false;
    }

    Quelvix::CloseComm();
    view_->Busy(false);
    view_->CloseProgress();
    return true;
}

bool SwipeCollector::ProcessCollected() {
    return File(std::numeric_limits<int64_t>::min(), true);
}

bool SwipeCollector::File(int64_t after, bool lock) {
    bool locked = false;
    try {
        ado::Command staged(conn_,
                            QStringLiteral("select F_WorkNo,F_KQDate,F_KQTime,F_DcuID,F_Door from T_Collect "
                                           "where rowid > ? order by F_WorkNo,F_KQDate,F_KQTime"));
        staged.Bind(1, static_cast<qlonglong>(after));
        const std::vector<std::vector<QVariant>> rows = staged.Rows();
        if (rows.empty()) return false;

        if (lock) {
            view_->Busy(true);
            locked = true;
        }
        clsEmp emp;
        emp.HConnect(&conn_);
        view_->ShowProgress(Res(1162, "正在处理采集的数据..."), static_cast<float>(rows.size()) + 1);

        ado::Transaction tx(conn_);
        ado::Command accept(conn_,
                            QStringLiteral("Insert into T_Trans (F_Date,F_Time,F_CardID,F_DcuID,F_Door,"
                                           "F_EmpID,F_Name,F_Dept) values (?,?,?,?,?,?,?,?)"));
        ado::Command reject(conn_,
                            QStringLiteral("Insert into T_TransLost (F_LoadDate,F_ErrMsg,F_CardID,F_Date,"
                                           "F_Time, F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                                           " values (?,?,?,?,?,?,?,?,?,?)"));
        const QString noCard = Res(1158, "卡号为空");
        const QString badCard = Res(1165, "卡号不正常");
        const QString badDate = Res(1160, "考勤日期非法");
        const QString badTime = Res(1161, "考勤时间非法");
        const QString unknownCard = Res(1164, "未登记卡(该卡未入员工资料库)");

        // The rows come ordered by card: one search serves every row of the same card.
        QString lastCard;
        bool haveLast = false, lastFound = false;
        QString lastEmpId, lastName, lastDept, lastReason;

        for (std::size_t i = 0; i < rows.size(); ++i) {
            view_->SetProgress(static_cast<float>(i));
            const auto& row = rows[i];
            QString card = vb::Trim(Text(row[0]));
            QString date = vb::Trim(Text(row[1]));
            QString time = vb::Trim(Text(row[2]));
            const QString address = vb::Trim(Text(row[3]));
            const QString door = Text(row[4]);
            QString reason;
            bool valid = true;

            if (card.isEmpty()) {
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

            if (valid) {
                if (!haveLast || card != lastCard) {
                    QString err;
                    emp.FCardID(card);
                    lastFound = emp.DoSearch(err, EMP_BYCARDID) == DB_SELOK;
                    if (lastFound) {
                        lastEmpId = emp.FEmpID();
                        lastName = emp.FName();
                        lastDept = emp.FDept();
                    } else {
                        lastReason = unknownCard + u' ' + err;
                    }
                    lastCard = card;
                    haveLast = true;
                }
                if (lastFound) {
                    accept.Bind(1, date)
                        .Bind(2, time)
                        .Bind(3, card)
                        .Bind(4, address)
                        .Bind(5, door)
                        .Bind(6, lastEmpId)
                        .Bind(7, lastName)
                        .Bind(8, lastDept)
                        .Execute();
                    continue;
                }
                reason = lastReason;
            }

            const QString loadDate =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            reject.Bind(1, loadDate)
                .Bind(2, vb::CutToWidth(reason, kErrMsgWidth))
                .Bind(3, card)
                .Bind(4, date)
                .Bind(5, time)
                .Bind(6, address)
                .Bind(7, door)
                .Bind(8, QString())
                .Bind(9, QString())
                .Bind(10, QString())
                .Execute();
        }
        tx.Commit();
    } catch (const ado::Error& e) {
        if (locked) view_->Busy(false);
        view_->CloseProgress();
        view_->Message(Res(1, "保存未成功！") + gDoubleCrLf + e.Description, ui::vbInformation, title_);
        return false;
    }
    if (locked) view_->Busy(false);
    view_->CloseProgress();
    return true;
}
