#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Which condition editor the query-condition builder offers for a field.
enum eFIELD_TYPE : int32_t {
    FT_CHAR = 1,
    FT_DATE = 2,
    FT_NUMERIC = 3,
    FT_BOOL = 4,
    FT_DEPT = 5,
    FT_RATIFY = 6,
    FT_ROSTTYPE = 7,
    FT_ROSTCODE = 8,
};

// One searchable field of a record kind.
struct SQLField {
    QString FieldName;  // the column as it may stand in a condition of the class's search
    QString ShowName;   // the caption shown to the user
    int32_t FieldType = 0;
};

using SQLFieldArray = std::vector<SQLField>;
