#pragma once

#include <QString>
#include <exception>

#include "core/mdlConst.h"

// The messages the register lists and entries share: the show-all and delete questions, why a delete failed,
// and the text of a run-time error.
namespace regmsg {

// The text of a failure for a message box: a database error's description, else what the exception says.
QString ErrorText(const std::exception& e);

// Asks before listing every record; true on Yes.
bool ConfirmShowAll();

// Asks before deleting the selected rows, or every row with all; true on Yes.
bool ConfirmDelete(bool all);

// Says why a row was not deleted: in use (only where sayInUse, else as any failure) or the error text.
void SayNotDeleted(eDB_RESULT r, const QString& err, bool sayInUse);

// Says that a deletion broke off with e.
void SayDeleteFailed(const std::exception& e);

}  // namespace regmsg
