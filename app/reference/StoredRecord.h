#pragma once

#include <QString>

#include "core/mdlConst.h"

class QWidget;

// What every editor and list tells the user when the record it read was changed or deleted since, by
// another workstation or by this one: one set of words for all of them.
namespace stored {

// "该记录已被删除，请刷新。"
QString GoneText();
// A rejected swipe re-filed or deleted since the list read it.
QString RefiledOrGoneText();
// The read of a record for an editor failed: gone (DB_SELEMPTY) or the database's error. Tells the user.
void TellUnread(eDB_RESULT result, const QString& err, const QString& title);
// A write refused because the stored record is no longer as read. Returns true when the result was such a
// refusal (the user was told); reload is set when the user asked to read the record again (only offered
// when it was changed, not deleted).
bool TellRefused(eDB_RESULT result, const QString& title, bool& reload);

}  // namespace stored
