#pragma once

#include "records/clsLeave.h"

enum eLOOK_BJ : int32_t { BJ_N0RMAL = 1, BJ_UPDTJ = 2 };

// The sick leave of the employees (table T_BJ, listed through Q_BJ).
class clsBJ : public clsLeave {
public:
    clsBJ() : clsLeave(QStringLiteral("T_BJ"), QStringLiteral("Q_BJ")) {}
};
