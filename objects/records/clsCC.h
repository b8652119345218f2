#pragma once

#include "records/clsLeave.h"

enum eLOOK_CC : int32_t { CC_N0RMAL = 1, CC_UPDTJ = 2 };

// The business trips of the employees (table T_CC, listed through Q_CC).
class clsCC : public clsLeave {
public:
    clsCC() : clsLeave(QStringLiteral("T_CC"), QStringLiteral("Q_CC")) {}
};
