#pragma once

#include <cstdint>

#include "core/clsKQJ.h"

// A terminal of the register as the terminal forms read and write it: clsKQJ with the port and speed
// columns, which the forms own. Every row comes in the numeric order of the addresses; Add and Update
// write the forms' own statements (a new row starts with the state "未知"; an update finds its row by
// the address it had, FOldAddress, and leaves the state alone; with a stored row expected, only while that
// row stands as read).
class KQJRegisterRow : public clsKQJ {
public:
    int16_t FComm() const { return m_FComm; }
    void FComm(int16_t v) { m_FComm = v; }
    int16_t FCommSpeed() const { return m_FCommSpeed; }
    void FCommSpeed(int16_t v) { m_FCommSpeed = v; }
    const QString& FOldAddress() const { return m_FOldAddress; }
    void FOldAddress(const QString& v) { m_FOldAddress = v; }

    QString GetWhereString(int32_t Rev = 0) override;
    // An address the register cannot use (not a whole number 1..255) is read as unread.
    eDB_RESULT LoadFieldValue(QString& ErrStr, int32_t ExtraParam = 0) override;
    // Whether an address text is one a terminal can have.
    static bool UsableAddress(const QString& address);
    eDB_RESULT Add(QString& ErrStr, int32_t ExtraParam = 0) override;
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;

protected:
    std::vector<Binding> Columns() override;

private:
    eDB_RESULT WriteByOldAddress(QString& ErrStr);

    int16_t m_FComm = 0;
    int16_t m_FCommSpeed = 0;
    QString m_FOldAddress;
};
