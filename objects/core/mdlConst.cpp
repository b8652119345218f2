/*
 * Implements the record routines over the ado wrapper. Each routine builds its SQL from the
 * caller's fragments joined by carriage returns, runs it over a connection checked by Require, and
 * maps an ado::Error to a result code. Update and Delete first count matching rows through
 * RecordExists, so a missing row gives DB_UPDNONE or DB_DELNONE instead of a statement that
 * changes nothing. Insert counts only when CheckExist is set. The caller's recordset is shared
 * state: RecordExists and the selects close and reopen Rs, so any rows it held before a call are
 * gone afterwards.
 */
#include "core/mdlConst.h"

#include "ado/Command.h"
#include "vbrt/Vb.h"

namespace {

// This is the clause separator of every statement built here.
const QChar CR(13);

// A null pointer and a closed connection both become the same ado::Error, so the routines' catch
// blocks map it like any other database failure.
ado::Connection& Require(ado::Connection* conn) {
    if (!conn || !conn->IsOpen()) throw ado::Error(ado::hr::NotOpen, ado::ClosedConnectionText());
    return *conn;
}

// Creates the recordset on first use, so callers may pass an empty pointer. An open recordset is
// closed so that Open can be called on it again.
void CloseIfOpen(ado::RecordsetPtr& rs) {
    if (!rs) rs = std::make_shared<ado::Recordset>();
    if (rs->State() != ado::adStateClosed) rs->Close();
}

}  // namespace

void ReopenRecordset(ado::RecordsetPtr& Rs, ado::Connection* Conn, const QString& sql, int cursorType) {
    CloseIfOpen(Rs);
    Rs->Open(sql, Require(Conn), cursorType, ado::adLockReadOnly);
}

void ReopenRecordset(ado::RecordsetPtr& Rs, ado::Connection* Conn, const QString& sql,
                     const QVariantList& values) {
    // Require runs before CloseIfOpen, so a closed connection throws while the caller's open rows
    // are still intact. values[0] binds to parameter 1, the first '?'.
    ado::Command cmd(Require(Conn), sql);
    for (int i = 0; i < values.size(); ++i) cmd.Bind(i + 1, values[i]);
    CloseIfOpen(Rs);
    cmd.Open(*Rs);
}

void NoteReadFailure(ado::Connection* Conn, const std::exception& e) {
    if (!Conn) return;
    // Overflow and type-mismatch errors keep codes of their own, and any other exception becomes a
    // plain failure. Their text is read as UTF-8 for the known kinds and in the local 8-bit
    // encoding otherwise. A null Conn notes nothing.
    if (const auto* error = dynamic_cast<const ado::Error*>(&e)) {
        Conn->Note(*error);
    } else if (dynamic_cast<const vb::Overflow*>(&e)) {
        Conn->Note(ado::Error(ado::hr::Overflow, QString::fromUtf8(e.what())));
    } else if (dynamic_cast<const vb::TypeMismatch*>(&e)) {
        Conn->Note(ado::Error(ado::hr::TypeMismatch, QString::fromUtf8(e.what())));
    } else {
        Conn->Note(ado::Error(ado::hr::Fail, QString::fromLocal8Bit(e.what())));
    }
}

bool RecordExists(const QString& TableName, const QString& WhereText, ado::Connection* Conn,
                  ado::RecordsetPtr& Rs) {
    CloseIfOpen(Rs);
    const QString sql = QStringLiteral("SELECT COUNT(*) AS C") + CR + QStringLiteral("FROM ") + TableName +
                        CR + QStringLiteral("WHERE ") + WhereText;
    Rs->Open(sql, Require(Conn), ado::adOpenKeyset, ado::adLockReadOnly);
    // COUNT(*) yields one row even when nothing matches, so the field is read without an Eof test.
    // Rs is closed again before returning.
    const QVariant c = Rs->Field(QStringLiteral("c"));
    const long long count = c.toLongLong();
    Rs->Close();
    return count != 0;
}

eDB_RESULT InsertRecord(const QString& TableName, const QString& WhereText, const QString& FieldList,
                        const QString& ValueList, ado::Connection* Conn, ado::RecordsetPtr& Rs,
                        QString& ErrStr, bool& CheckExist) {
    try {
        // CheckExist is only read here. When it is set, a row matching WhereText gives DB_ADDEXIST
        // and nothing is inserted.
        if (CheckExist && RecordExists(TableName, WhereText, Conn, Rs)) return DB_ADDEXIST;
        const QString sql = QStringLiteral("INSERT INTO ") + TableName + CR + QLatin1Char('(') + FieldList +
                            CR + QLatin1Char(')') + CR + QStringLiteral("VALUES(") + CR + ValueList +
                            QLatin1Char(')');
        Require(Conn).Execute(sql);
        return DB_ADDOK;
    } catch (const ado::Error& e) {
        // A syntax error returns DB_SQLERR and leaves ErrStr untouched; the same holds in
        // UpdateRecord.
        if (e.Number == ado::hr::SyntaxError) return DB_SQLERR;
        ErrStr = e.Text();
        return DB_ADDERR;
    }
}

eDB_RESULT SelectRecords(const QString& TableName, const QString& WhereText, const QString& SelectList,
                         ado::Connection* Conn, ado::RecordsetPtr& Rs, QString& ErrStr) {
    try {
        const QString sql = QStringLiteral("SELECT ") + SelectList + QStringLiteral(" FROM ") + TableName +
                            CR + QStringLiteral("WHERE ") + WhereText;
        CloseIfOpen(Rs);
        Rs->Open(sql, Require(Conn), ado::adOpenStatic, ado::adLockReadOnly);
        // Eof and Bof both true means the statement opened with no row.
        return (Rs->Eof() && Rs->Bof()) ? DB_SELEMPTY : DB_SELOK;
    } catch (const ado::Error& e) {
        ErrStr = e.Text();
        return DB_SELERR;
    }
}

eDB_RESULT SelectRecords(const QString& TableName, const QString& WhereText, const QVariantList& values,
                         const QString& SelectList, ado::Connection* Conn, ado::RecordsetPtr& Rs,
                         QString& ErrStr) {
    try {
        ReopenRecordset(Rs, Conn,
                        QStringLiteral("SELECT ") + SelectList + QStringLiteral(" FROM ") + TableName + CR +
                            QStringLiteral("WHERE ") + WhereText,
                        values);
        return (Rs->Eof() && Rs->Bof()) ? DB_SELEMPTY : DB_SELOK;
    } catch (const ado::Error& e) {
        ErrStr = e.Text();
        return DB_SELERR;
    }
}

eDB_RESULT UpdateRecord(const QString& TableName, const QString& WhereText, const QString& BodyText,
                        ado::Connection* Conn, ado::RecordsetPtr& Rs, QString& ErrStr) {
    try {
        // An update that matches no row returns DB_UPDNONE without executing anything.
        if (!RecordExists(TableName, WhereText, Conn, Rs)) return DB_UPDNONE;
        const QString sql = QStringLiteral("UPDATE ") + TableName + CR + QStringLiteral("SET") + CR +
                            BodyText + QStringLiteral("WHERE ") + WhereText;
        Require(Conn).Execute(sql);
        return DB_UPDOK;
    } catch (const ado::Error& e) {
        if (e.Number == ado::hr::SyntaxError) return DB_SQLERR;
        ErrStr = e.Text();
        return DB_UPDERR;
    }
}

eDB_RESULT DeleteRecord(const QString& TableName, const QString& WhereText, ado::Connection* Conn,
                        ado::RecordsetPtr& Rs, QString& ErrStr) {
    try {
        if (!RecordExists(TableName, WhereText, Conn, Rs)) return DB_DELNONE;
        const QString sql =
            QStringLiteral("DELETE FROM ") + TableName + CR + QStringLiteral("WHERE ") + WhereText;
        Require(Conn).Execute(sql);
        return DB_DELOK;
    } catch (const ado::Error& e) {
        // A full disk, a file that cannot be written or was replaced is said as such, not as a row in use.
        if (e.Number == ado::hr::Fail && !e.File) return DB_DELINUSE;
        // Any other failure is returned with its description and number.
        ErrStr = e.Text();
        return DB_DELERR;
    }
}
