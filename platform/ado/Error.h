#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace ado {

// Error numbers as ADO over Jet reports them (signed HRESULTs); callers classify failures by these.
namespace hr {
constexpr int32_t SyntaxError = static_cast<int32_t>(0x80040E14);    // error in the command text
constexpr int32_t NoSuchColumn = static_cast<int32_t>(0x80040E10);   // no value given for a parameter
constexpr int32_t NoSuchTable = static_cast<int32_t>(0x80040E37);    // table or query not found
constexpr int32_t Fail = static_cast<int32_t>(0x80004005);           // general failure: constraint, lock, I/O
constexpr int32_t BadPassword = static_cast<int32_t>(0x80040E4D);    // wrong database key / not a database
constexpr int32_t NotOpen = 3709;                                    // operation on a closed connection
constexpr int32_t NoCurrentRecord = 3021;                            // BOF or EOF is true
constexpr int32_t ItemNotFound = 3265;                               // no field of that name
constexpr int32_t ObjectClosed = 3704;                               // operation on a closed recordset
constexpr int32_t TypeMismatch = 13;
constexpr int32_t Overflow = 6;
constexpr int32_t InvalidCall = 5;  // invalid procedure call or argument
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t DataTypeMismatch = static_cast<int32_t>(0x80040E07);  // wrong type in an expression
}  // namespace hr

class Error : public std::exception {
public:
    Error(int32_t number, QString description, bool file = false);
    int32_t Number;
    QString Description;
    // The database file itself failed (full, not writable, not openable, damaged, replaced under the
    // program), not the statement, the data or another workstation's lock: nothing about the record.
    bool File = false;
    // The statement was refused since a row with the same primary or unique key is stored: what another
    // writer stored in between, not a lock, not the file.
    bool KeyClash = false;
    // "description(number)", the form the record layer hands back to the program; the program's own texts
    // (a failure of the file, a lock held elsewhere, a closed connection) alone.
    QString Text() const;
    // The description is the program's own full sentence (see Text): no number belongs beside it.
    bool InOwnWords() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

}  // namespace ado
