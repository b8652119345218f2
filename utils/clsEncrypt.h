#pragma once

#include <QString>
#include <stdexcept>

namespace halvune {

// Raised by clsEncrypt::DisencryptPassword for a field that is no 16-bit decimal number (an empty field
// included) or a text of more than 15 fields.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace halvune

// The reversible encoding of short texts (the rights text "N" + decimal mask) as fifteen signed 16-bit
// numbers joined by "#". It hides nothing from anyone who has the library: never use it for secrets
// (passwords go through halvune::HashPassword).
class clsEncrypt {
public:
    // Encodes tempString without its leading and trailing spaces; only its first 10 characters are
    // kept. Moves the library's own pseudo-random generator on (never the C library's rand()), so the
    // same text may encode differently each time; every copy decodes alike.
    // Throws std::overflow_error if a character's code leaves the 16-bit range when mixed (the offset
    // is chosen so that no GBK character does).
    QString EncryptPassword(QString tempString);

    // Decodes PwdString (left unchanged). Fewer than 15 fields: shows "系统出错" through
    // halvune::SetMessageHook's hook and returns "". A field that is not a 16-bit decimal number, or
    // more than 15 fields: throws halvune::ConversionError (derived from std::runtime_error) and shows
    // nothing.
    QString DisencryptPassword(QString& PwdString);
};
