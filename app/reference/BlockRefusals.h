#pragma once

#include <QString>
#include <QStringList>

#include "core/mdlConst.h"

// The refusals of one deletion of many rows, told together once the work is over: how many rows went,
// and how many were changed, gone already, in use or failed, a few of each named by their key. A user who
// chose a thousand rows reads one message, not one a row. A deletion of one chosen row keeps the words
// its own refusal always had. A deletion that ended before its last row (a lock held elsewhere, a full
// disk) says how many rows went, that the rest did not, and why.
class BlockRefusals {
public:
    // chosen: how many rows the user chose. Without sayInUse a record in use counts as a failure.
    explicit BlockRefusals(int chosen, bool sayInUse = true) : chosen_(chosen), sayInUse_(sayInUse) {}

    void Deleted(int count = 1) { deleted_ += count; }
    // A row not deleted: DB_DELCHANGED, DB_DELNONE, DB_DELINUSE, or a failure with its reason.
    void Refused(eDB_RESULT result, const QString& key, const QString& reason = QString());

    // The deletion ended here for `reason`: the rows not deleted so far stay. A failure (of the database,
    // the file) is said as one; otherwise the reason alone says why the rest stay (an item in use).
    void Stopped(const QString& reason, bool failure = true);

    // The refused rows could not be read again afterwards (reason; empty: they were): they show what they
    // showed, and the message says so instead of saying they show the stored records.
    void Unread(const QString& reason) {
        if (unread_.isEmpty()) unread_ = reason;
    }

    int DeletedCount() const { return deleted_; }
    bool Any() const { return stopped_ || Refusals() > 0; }
    // The block's message; empty when nothing was refused and the deletion ran to its end.
    QString Text() const;
    // Shows the refusals in one message box (none when nothing was refused and nothing stopped it).
    void Tell(const QString& title) const;

private:
    struct Kind {
        int count = 0;
        QStringList keys;  // the first few
    };
    static void Note(Kind& kind, const QString& key);
    int Refusals() const { return changed_.count + gone_.count + inUse_.count + failed_.count; }
    static QString Line(const Kind& kind, const QString& what);

    int chosen_ = 0;
    bool sayInUse_ = true;
    int deleted_ = 0;
    Kind changed_, gone_, inUse_, failed_;
    eDB_RESULT single_ = DB_DELERR;  // the one refusal's result, for a single chosen row
    QString reason_;                 // the first failure's reason
    bool stopped_ = false;           // the deletion ended early
    bool stopFailed_ = false;        // for a failure
    QString stopReason_;             // and why
    QString unread_;                 // why the refused rows could not be read again
};
