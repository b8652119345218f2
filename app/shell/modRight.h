#pragma once

#include <QString>
#include <cstdint>

// The user's rights: one bit per menu group of the main window, 18 in all.
enum RIGHT_MASK : int32_t {
    RIGHT_COMPANYINFO = 1 << 0,
    RIGHT_EMP = 1 << 1,
    RIGHT_SHIFT = 1 << 2,
    RIGHT_KQJSUM = 1 << 3,
    RIGHT_KQJOTHER = 1 << 4,
    RIGHT_PSET = 1 << 5,
    RIGHT_PLAN = 1 << 6,
    RIGHT_CC = 1 << 7,
    RIGHT_WQ = 1 << 8,
    RIGHT_JB = 1 << 9,
    RIGHT_LEAVE = 1 << 10,
    RIGHT_SHUA = 1 << 11,
    RIGHT_SHOU = 1 << 12,
    RIGHT_LOST = 1 << 13,
    RIGHT_KQLIST = 1 << 14,
    RIGHT_MTJ = 1 << 15,
    RIGHT_CARD = 1 << 16,
    RIGHT_SYS = 1 << 17,
};
constexpr int kRightCount = 18;

// True when the name, blanks trimmed, is the administrator "管理员", who has every right.
bool IsAdminName(const QString& userName);

// The mask of a stored rights text (T_User.F_Right): the decoded text from its second character on, read
// as far as it forms a whole number. A text that does not decode gives 0.
int32_t DecodeRightMask(const QString& stored);
// Whether a stored rights text reads as rights: empty (none given) or one that decodes.
bool RightMaskReadable(const QString& stored);
// The stored rights text of a mask.
QString EncodeRightMask(int32_t mask);
