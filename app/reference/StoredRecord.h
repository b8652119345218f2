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
// The record read for an editor holds values it cannot take (reason names them, with their columns): the
// editor opens without them and the user is told to enter them again before saving.
void TellUnreadFields(const QString& reason, const QString& title);
// A calculated record (a day or month) holds values its editor cannot take: told, and the editor does
// not open; the record is corrected by calculating it again, or deleted.
void TellUncalculable(const QString& reason, const QString& title);
// A record whose key (caption, as stored: key) cannot be read, for the reason given: it is not opened
// (an editor would read or write the record its emptied key names); it can be deleted. Tells the user.
void TellUnreadKey(const QString& caption, const QString& key, const QString& reason, const QString& title);
// A write refused because the stored record is no longer as read. Returns true when the result was such a
// refusal (the user was told); reload is set when the user asked to read the record again (only offered
// when it was changed, not deleted).
bool TellRefused(eDB_RESULT result, const QString& title, bool& reload);

}  // namespace stored
