#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// How a command reaches one terminal: the address it selects the terminal by, and the port and speed it
// opens the line with. Every command that talks to a terminal of the register (the register's commands,
// the editor's address setting, the clock, speed and function-card dialogs, the collection) reads them here
// first, before it asks anything or touches a port: a value the editor and the speed dialog never write is
// named as stored and refused, never read as the first port, speed or address it would otherwise become.
class TerminalReach {
public:
    // Address, port and speed as stored (a NULL field as a null QVariant) or as a window holds them.
    static TerminalReach Of(const QVariant& address, const QVariant& port, const QVariant& speed);

    // The address is a whole number 1..255, blanks at its ends allowed.
    static bool AddressOf(const QVariant& stored, uint8_t& address);
    // A port or speed index is a whole number 0..3, blanks at its ends allowed.
    static bool IndexOf(const QVariant& stored, int16_t& index);

    bool Readable() const { return addressRead_ && lineRead_; }
    bool AddressRead() const { return addressRead_; }
    // Port and speed read (the address may not be).
    bool LineRead() const { return lineRead_; }
    uint8_t Address() const { return address_; }
    int16_t Port() const { return port_; }
    int16_t Speed() const { return speed_; }
    // What cannot be read, each as stored: "地址“x”、通讯端口“7”", "地址（没有值）".
    QString Unread() const { return unread_.join(u'、'); }
    // Readable(), or LineRead() for a command that selects no terminal by its address (withAddress
    // false); else, after a message naming the terminal and every value it cannot read, under title, false.
    bool Take(const QString& name, const QString& title, bool withAddress = true) const;

private:
    uint8_t address_ = 0;
    int16_t port_ = 0;
    int16_t speed_ = 0;
    // Nothing read yet: nothing to reach.
    bool addressRead_ = false;
    bool lineRead_ = false;
    QStringList unread_;
};
