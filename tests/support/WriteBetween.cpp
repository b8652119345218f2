/*
 * Hooks SQLite's profile trace on the program's connection. After the at-th finished statement
 * containing marker, a second connection runs write. Trace counts the matching statements, and Try
 * records whether the write stored rows, was refused by a lock, or failed otherwise.
 */
#include "support/WriteBetween.h"

#include <sqlite3.h>

#include "ado/Connection.h"

namespace testsupport {

WriteBetween::WriteBetween(ado::Connection& program, const QString& path, const QString& key, QString marker,
                           QString write, int at)
    : program_(program),
      b_(std::make_unique<ado::Connection>()),
      marker_(std::move(marker)),
      write_(std::move(write)),
      at_(at) {
    b_->Open(path, key, 0);
    // The profile event fires as each statement finishes, with the statement as the third
    // argument.
    sqlite3_trace_v2(program_.Handle(), SQLITE_TRACE_PROFILE, &WriteBetween::Trace, this);
}

WriteBetween::~WriteBetween() {
    if (program_.Handle()) sqlite3_trace_v2(program_.Handle(), 0, nullptr, nullptr);
}

int WriteBetween::Trace(unsigned type, void* self, void* statement, void*) {
    if (type != SQLITE_TRACE_PROFILE) return 0;
    auto* me = static_cast<WriteBetween*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && QString::fromUtf8(sql).contains(me->marker_, Qt::CaseInsensitive)) {
        // Only the count equal to at_ tries. With at 2, the second matching statement triggers and
        // later ones do not.
        if (++me->checks_ == me->at_) me->Try();
    }
    return 0;
}

void WriteBetween::Try() {
    sqlite3* b = b_->Handle();
    // A zero busy timeout makes a lock held by the program fail at once instead of waiting.
    sqlite3_busy_timeout(b, 0);
    char* err = nullptr;
    const int rc = sqlite3_exec(b, write_.toUtf8().constData(), nullptr, nullptr, &err);
    // rc & 0xff reduces extended codes to their primary code, so a variant of BUSY still counts as
    // refused.
    if (rc == SQLITE_OK)
        stored_ = sqlite3_changes(b) > 0;
    else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        refused_ = true;
    else
        failure_ = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
}

}  // namespace testsupport
