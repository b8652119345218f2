#pragma once

#include <QString>
#include <cstdint>

#include "ado/Connection.h"
#include "ado/Recordset.h"

// Result of every record operation: the high hexadecimal digit names the operation (1 insert, 2 update,
// 3 delete, 4 select), the low digit the outcome; 1 and 4 are the plain success and failure of lookups.
enum eDB_RESULT : int32_t {
    DB_OK = 1,
    DB_FAIL = 4,
    DB_ADDOK = 17,
    DB_ADDERR = 20,
    DB_SQLERR = 22,
    DB_ADDEXIST = 24,
    DB_UPDOK = 33,
    DB_UPDERR = 34,
    DB_UPDCHANGED = 38,  // the row changed since it was read; nothing written
    DB_UPDNONE = 39,
    DB_DELOK = 49,
    DB_DELERR = 50,
    DB_DELCHANGED = 54,  // the row changed since it was read; nothing deleted
    DB_DELNONE = 55,
    DB_DELINUSE = 56,
    DB_SELOK = 65,
    DB_SELERR = 68,
    DB_SELEMPTY = 71,
};

// The three code lists that one record class serves.
enum C_ITEM_INDEX : int32_t { C_ITEM_BCTYPE = 1, C_ITEM_DEPT = 2, C_ITEM_ROSTCODE = 3 };

// Record kinds for the query-condition builder and the searches by kind.
enum eQUERY_KIND : int32_t {
    QK_BJ = 1,
    QK_CC = 2,
    QK_XJ = 3,
    QK_SJ = 4,
    QK_JB = 5,
    QK_WQ = 6,
    QK_TRANS = 7,
    QK_TRANSLOST = 8,
    QK_KQ = 9,
    QK_MTJ = 10,
    QK_LOG = 11,
    QK_ROSTER = 12,
};

// The five routines through which every record class reads and writes its table. They never throw: every
// failure becomes a result code, and most put "description(number)" into ErrStr. Clauses are separated by a
// lone carriage return. The fragments are pasted as they come; the record classes quote every value.
eDB_RESULT InsertRecord(const QString& TableName, const QString& WhereText, const QString& FieldList,
                        const QString& ValueList, ado::Connection* Conn, ado::RecordsetPtr& Rs,
                        QString& ErrStr, bool& CheckExist);
eDB_RESULT SelectRecords(const QString& TableName, const QString& WhereText, const QString& SelectList,
                         ado::Connection* Conn, ado::RecordsetPtr& Rs, QString& ErrStr);
// The same with WhereText's parameters ('?') bound to `values` in order.
eDB_RESULT SelectRecords(const QString& TableName, const QString& WhereText, const QVariantList& values,
                         const QString& SelectList, ado::Connection* Conn, ado::RecordsetPtr& Rs,
                         QString& ErrStr);
eDB_RESULT UpdateRecord(const QString& TableName, const QString& WhereText, const QString& BodyText,
                        ado::Connection* Conn, ado::RecordsetPtr& Rs, QString& ErrStr);
eDB_RESULT DeleteRecord(const QString& TableName, const QString& WhereText, ado::Connection* Conn,
                        ado::RecordsetPtr& Rs, QString& ErrStr);
// Throws ado::Error; the routines above catch it.
bool RecordExists(const QString& TableName, const QString& WhereText, ado::Connection* Conn,
                  ado::RecordsetPtr& Rs);

// Opens Rs (closing it first when open) on a statement over Conn; throws ado::Error. A null connection is
// the "connection not open" error.
void ReopenRecordset(ado::RecordsetPtr& Rs, ado::Connection* Conn, const QString& sql,
                     int cursorType = ado::adOpenKeyset);
// The same with sql's parameters ('?') bound to `values` in order.
void ReopenRecordset(ado::RecordsetPtr& Rs, ado::Connection* Conn, const QString& sql,
                     const QVariantList& values);
// For a search that answers a failure with an empty result (as the record classes' searches do): notes
// the failure on Conn, so that a list can still tell it from nothing found.
void NoteReadFailure(ado::Connection* Conn, const std::exception& e);
