/*
 * Gathers the outcome of a many-row deletion and turns it into one message. Refused sorts each
 * refused row into a kind by its result, counting every row but keeping only a few keys. Deleted
 * and Stopped record progress and an early end. Tell shows Text's lines, or, for a lone chosen
 * row, that row's own message.
 */
#include "reference/BlockRefusals.h"

#include <algorithm>

#include "reference/StoredRecord.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

namespace {
// Enough to find the rows again; the rest are counted.
constexpr int kNamed = 5;
}  // namespace

// Every key counts, but only the first five are kept, blanks collapsed: with seven changed rows,
// the line names five and ends in 等.
void BlockRefusals::Note(Kind& kind, const QString& key) {
    ++kind.count;
    if (kind.keys.size() < kNamed) kind.keys << key.simplified();
}

void BlockRefusals::Refused(eDB_RESULT result, const QString& key, const QString& reason) {
    // Overwritten on each call, so with one refusal it holds that row's result for Tell.
    single_ = result;
    switch (result) {
        case DB_DELCHANGED:
            Note(changed_, key);
            break;
        case DB_DELNONE:
            Note(gone_, key);
            break;
        case DB_DELINUSE:
            if (sayInUse_) {
                Note(inUse_, key);
                break;
            }
            // With sayInUse off, a row in use is counted and worded as a failure.
            [[fallthrough]];
        default:
            Note(failed_, key);
            // Only the first failure's reason is kept.
            if (reason_.isEmpty()) reason_ = reason;
            break;
    }
}

void BlockRefusals::Stopped(const QString& reason, bool failure) {
    stopped_ = true;
    stopFailed_ = failure;
    stopReason_ = reason;
}

QString BlockRefusals::Line(const Kind& kind, const QString& what) {
    if (kind.count == 0) return QString();
    QString keys = kind.keys.join(QStringLiteral("、"));
    if (kind.count > kind.keys.size()) keys += QStringLiteral(" 等");
    return QStringLiteral("%1 条记录%2：%3。").arg(kind.count).arg(what, keys);
}

QString BlockRefusals::Text() const {
    if (!Any()) return QString();
    QStringList lines;
    if (!stopped_) {
        lines << QStringLiteral("已删除 %1 条记录。").arg(deleted_);
    } else if (deleted_ > 0) {
        // The rest is chosen minus deleted, never below zero: ten chosen and four deleted leaves
        // six.
        lines << QStringLiteral("删除没有完成！已删除 %1 条记录，其余 %2 条记录没有删除。")
                     .arg(deleted_)
                     .arg(std::max(0, chosen_ - deleted_));
    } else if (stopFailed_ || Refusals() > 0) {
        lines << ui::LoadResString(33);
    }
    if (!lines.isEmpty()) lines << QString();
    for (const QString& line : {Line(changed_, QStringLiteral("已被修改，没有删除")),
                                Line(gone_, QStringLiteral("在此之前已被删除")),
                                Line(inUse_, QStringLiteral("在被系统使用，不能删除")),
                                Line(failed_, QStringLiteral("删除未成功"))})
        if (!line.isEmpty()) lines << line;
    if (failed_.count > 0 && !reason_.isEmpty()) lines << reason_;
    if (stopped_ && !stopReason_.isEmpty()) {
        if (Refusals() > 0) lines << QString();
        lines << stopReason_;
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // A reason for not reading the rows again replaces the note that changed rows now show their
    // stored records.
    if (!unread_.isEmpty())
        lines << QString() << QStringLiteral("读取数据未成功！") << unread_;
    else if (changed_.count > 0)
        lines << QString() << QStringLiteral("被修改的记录现按存储的内容显示，请确认后再删除。");
    return lines.join(QStringLiteral("\r\n"));
}

void BlockRefusals::Tell(const QString& title) const {
    if (!Any()) return;
    // This path needs one chosen row, one refusal, nothing deleted, no early end and nothing
    // unread.
    if (!stopped_ && chosen_ <= 1 && Refusals() == 1 && deleted_ == 0 && unread_.isEmpty()) {
        // One row chosen: its own words.
        bool reload = false;
        // When the helper does not tell this result itself, in-use gets its own message and
        // anything else gets the failure text with the first reason.
        if (stored::TellRefused(single_, title, reload)) return;
        if (inUse_.count > 0)
            ui::MsgBox(ui::LoadResString(35), ui::vbExclamation, title);
        else
            ui::MsgBox(ui::LoadResString(33) + gDoubleCrLf + reason_, ui::vbExclamation, title);
        return;
    }
    ui::MsgBox(Text(), ui::vbExclamation, title);
}
