#pragma once

#include "records/clsLeave.h"

enum eLOOK_SJ : int32_t { SJ_N0RMAL = 1, SJ_UPDTJ = 2 };

// The personal leave of the employees (table T_SJ, listed through Q_SJ).
class clsSJ : public clsLeave {
public:
    clsSJ() : clsLeave(QStringLiteral("T_SJ"), QStringLiteral("Q_SJ")) {}
};
