#pragma once

#include <memory>

#include "core/clsRecord.h"

// The searchable record class of a record kind, for the query-condition builder and the searches by kind;
// null for a kind without one.
std::unique_ptr<clsRecord> CreateRecordOfKind(eQUERY_KIND kind);
