#pragma once

#include "records/clsLeave.h"

enum eLOOK_XJ : int32_t { XJ_N0RMAL = 1, XJ_UPDTJ = 2 };

// The vacation of the employees (table T_XJ, listed through Q_XJ).
class clsXJ : public clsLeave {
public:
    clsXJ() : clsLeave(QStringLiteral("T_XJ"), QStringLiteral("Q_XJ")) {}
};
