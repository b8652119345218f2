#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ClsBase.h"
#include "core/ClsBaseCursor.h"
#include "core/SQLField.h"
#include "vbrt/Vb.h"

// Column properties of a record class: a getter and a setter of the same name, as the program knows them.
// A text with a width is kept whole as given; given longer than its column, it is noted, and Add and Update
// refuse to write it (see clsRecord::TooLong): cut, it could name another record.
#define TS_TEXT(Name, Width)        \
public:                             \
    const QString& Name() const {   \
        return m_##Name;            \
    }                               \
    void Name(const QString& v) {   \
        m_##Name = v;               \
        NoteGiven(m_##Name, Width); \
    }                               \
                                    \
private:                            \
    QString m_##Name;

// A text whose stored form is cut to its width (a log line, a terminal's record as staged): nothing refers
// to it whole, so it keeps its first `Width` characters.
#define TS_TEXT_CUT(Name, Width)             \
public:                                      \
    const QString& Name() const {            \
        return m_##Name;                     \
    }                                        \
    void Name(const QString& v) {            \
        m_##Name = vb::CutToWidth(v, Width); \
    }                                        \
                                             \
private:                                     \
    QString m_##Name;

#define TS_TEXT_FREE(Name)                            \
public:                                               \
    const QString& Name() const { return m_##Name; }  \
    void Name(const QString& v) { m_##Name = v; }     \
                                                      \
private:                                              \
    QString m_##Name;

#define TS_NUM(Type, Name)                    \
public:                                       \
    Type Name() const { return m_##Name; }    \
    void Name(Type v) { m_##Name = v; }       \
                                              \
private:                                      \
    Type m_##Name = 0;

// Write-only key of the stored row, for classes whose key column may change on update: kept as given (the
// key the row was read with), so a key longer than its column finds that row or none, never another.
#define TS_KEY_TEXT_WHOLE                          \
public:                                            \
    void FKey(const QString& v) { m_FKey = v; }    \
                                                   \
protected:                                         \
    QString m_FKey;

// The frame every record class follows: one recordset shared with a cursor, five builders, the executors,
// and property loading from a list of column bindings. A class states its table, columns, builder texts and
// modes; everything else is here.
class clsRecord : public ClsBase {
public:
    clsRecord();
    ~clsRecord() override;

    QString GetSelString(int32_t Rev = 0) override;
    void HRecordset(ado::RecordsetPtr rs) override;
    ado::RecordsetPtr HRecordset() override;
    int32_t HRecordCount() override;
    void HConnect(ado::Connection* conn) override;
    ado::Connection* HConnect() override;
    eDB_RESULT DoSearch(QString& ErrStr, int32_t ExtraParam = 0) override;
    eDB_RESULT LoadFieldValue(QString& ErrStr, int32_t ExtraParam = 0) override;
    bool MovePrevious() override;
    bool MoveLast() override;
    bool MoveFirst() override;
    bool MoveNext() override;
    QString GetClipString() override;
    // Whether the last load (DoSearch, a move, ReadStored) read the current row whole. When not, the columns
    // it could not read are empty, the others are this row's, and RowError names the failure and the
    // columns; the failure is also noted on the connection. DoSearch then returns DB_SELERR but stays on
    // the row, so a caller walking every row may go on past it; a move still returns true.
    bool RowRead() const { return rowRead_; }
    const QString& RowError() const { return rowError_; }
    // The columns the last load could not read (empty when it read the row whole).
    const QStringList& RowUnread() const { return rowUnread_; }
    // Whether a DoSearch that returned r found a row, read whole or not: for callers that take only columns
    // every row gives as stored (texts), or ask only whether the record exists.
    bool RowFound(eDB_RESULT r) const { return r == DB_SELOK || (r == DB_SELERR && !rowError_.isEmpty()); }
    // A stored value as a 16-bit number column stored as text reads it (null and blank are 0): for code
    // that reads such a column without a record and must read it as the record does. Throws
    // vb::TypeMismatch or vb::Overflow where a load would fail.
    static int16_t SmallNumberOf(const QVariant& value);
    bool IsNothing() override;
    bool ISEOF() override;
    bool ISBOF() override;
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;
    eDB_RESULT Add(QString& ErrStr, int32_t ExtraParam = 0) override;

    // Searches by record kind, for the query-condition builder and the searchable lists. A class that offers
    // them overrides all three; the others answer "nothing" (false, an empty text, no recordset).
    virtual bool GetSQLField(SQLFieldArray& MySql);
    virtual QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString());
    virtual ado::RecordsetPtr ExeSearchWithRecord(const QString& InSql, const QString& strErr = QString());

    // The stored row an editor or a list read, as a later Update or Delete of the same record expects to
    // find it: the condition that named it and every column's value. Exact when this object read the row
    // from the table itself (ReadStored, the read-back after its own update): every value then compares
    // character for character, NULL only as NULL. Otherwise the values are a list's cells, which cannot
    // show such differences, and compare as the list shows them.
    struct StoredRow {
        QString where;
        QStringList columns;
        QVariantList values;
        bool exact = false;
        bool Armed() const { return !where.isEmpty(); }
    };
    // Reads the row that KeyWhere() names from the table into the properties and keeps it as the row
    // this object's Update and Delete expect. DB_SELOK; DB_SELEMPTY when no such row is stored (another
    // workstation deleted it); DB_SELERR with the error's text in ErrStr. A row found with columns that
    // cannot be read is DB_SELERR with RowError (also in ErrStr) naming them: the others are loaded, those
    // are empty, and the row is kept as the one later writes expect.
    eDB_RESULT ReadStored(QString& ErrStr);
    const StoredRow& Stored() const { return stored_; }
    // From now on Update and Delete write only while the row stands as `row` says; an unarmed row expects
    // nothing. An object given a row it did not read itself (another object's, or one built from a list's
    // cells for the columns the list shows) compares only those columns.
    void Expect(const StoredRow& row) { stored_ = row; }
    // The columns an Update of the row this object read (ReadStored) writes back exactly as they were
    // read, whatever the properties hold: what an editor's user did not change, so a value its boxes
    // cannot show or its properties cannot hold (a text longer than the property keeps, a number written
    // as text) is never cut, emptied or reformatted. Columns the row does not have are ignored.
    void KeepAsStored(const QStringList& columns) { kept_ = columns; }
    // The table Add, Update and Delete write.
    QString WrittenTable() const { return TableName(); }
    // A text given to a property (its setter) longer than its column, which Add and Update refuse to
    // write: the column, the characters it holds, and the text. A column written back as read
    // (KeepAsStored) is no given text.
    struct TooLongText {
        QString column;
        int width = 0;
        QString text;
    };
    // The first such text in the order of the columns (of those in written, when given), or none.
    std::optional<TooLongText> TooLong(const QStringList& written = {});
    // "<what>“<text>”有N个字符，超过了能保存的W个字符。"
    static QString TooLongWords(const QString& what, const QString& text, int width);
    // For a deletion from a list: the record whose key is set expects the values the list shows of it.
    void ExpectShown(const QStringList& columns, const QVariantList& values) {
        stored_ = StoredRow{KeyWhere(), columns, values, false};
    }
    // Names this record by its key column holding `value` exactly as stored, for a row whose key the
    // class's property cannot hold (a number beyond its range, a text): ReadStored, Update and Delete then
    // reach that row alone, never the record the emptied property would name.
    void KeyAsStored(const QString& column, const QVariant& value);
    // The condition naming this record: the stored key when one was given, else GetWhereString(0).
    QString KeyWhere();

protected:
    // How a column is read back into its property.
    enum class Conv {
        Text,      // value joined to "" (null reads as "")
        TextTrim,  // as Text, blanks trimmed
        Direct,    // number converted directly (null fails)
        Flag,      // 1 when the stored value is true (not 0), else 0; a number beyond the property fails
        NumText,   // numeric value of the value's text (null and blank read as 0; other text fails), then
                   // converted
    };
    struct Binding {
        const char* column;
        Conv conv;
        QString* text = nullptr;
        int16_t* i16 = nullptr;
        int32_t* i32 = nullptr;
        float* f32 = nullptr;
        uint8_t* u8 = nullptr;
        int64_t* i64 = nullptr;
    };
    static void LoadBinding(const Binding& b, const QVariant& v);  // throws on a value it cannot convert
    static void ClearBinding(const Binding& b);
    static Binding Bind(const char* column, QString& p, Conv c = Conv::Text) { return {column, c, &p}; }
    static Binding Bind(const char* column, int16_t& p, Conv c = Conv::Direct) { return {column, c, nullptr, &p}; }
    static Binding Bind(const char* column, int32_t& p, Conv c = Conv::Direct) {
        return {column, c, nullptr, nullptr, &p};
    }
    static Binding Bind(const char* column, float& p, Conv c = Conv::Direct) {
        return {column, c, nullptr, nullptr, nullptr, &p};
    }
    static Binding Bind(const char* column, uint8_t& p, Conv c = Conv::Direct) {
        return {column, c, nullptr, nullptr, nullptr, nullptr, &p};
    }
    static Binding Bind(const char* column, int64_t& p, Conv c = Conv::Direct) {
        return {column, c, nullptr, nullptr, nullptr, nullptr, nullptr, &p};
    }

    // Called by the setter of a text property with a width: a text longer than the width is noted for the
    // writes to refuse, a shorter one takes back an earlier note. A load takes back every note.
    void NoteGiven(const QString& property, int width) {
        if (property.size() > width || !given_.empty()) NoteGivenText(property, width);
    }
    // The width a column's text may have in this row, from the width its setter noted: a class whose text
    // may be longer in some rows than in others notes the narrowest and widens it here.
    virtual int WidthOf(const char*, int noted) { return noted; }
    // For the writes: false with ErrStr naming the column when a given text is too long (TooLong). A write
    // of some columns alone (a password, a plan given to a department) names them: a text it only looks
    // for is matched whole, not written.
    bool GivenFits(QString& ErrStr, const QStringList& written = {});
    void NoteGivenText(const QString& property, int width);

    // After a load: marks `column`, read as stored but holding a value no editor writes, as unread for the
    // reason given, as a value that cannot be converted would be (noted on the connection with the first).
    void MarkUnread(const char* column, const QString& reason);

    // The table or saved query DoSearch reads.
    virtual QString SourceName() const = 0;
    // A search by `index` whose condition compares with values bound as parameters: the condition with a
    // '?' for each and the values in order (a '?' compared with an expression rather than a column takes
    // no text collation, as a quoted literal holding a Latin letter does). None where the class searches by
    // GetWhereString's text. DoSearch takes this one first.
    struct BoundWhere {
        QString where;
        QVariantList values;
    };
    virtual std::optional<BoundWhere> BoundSearch(int32_t) { return std::nullopt; }
    // The table Add, Update and Delete write (the source, unless a class reads a saved query).
    virtual QString TableName() const { return SourceName(); }
    // The condition that names this record by the key its last update wrote: GetWhereString(0), unless an
    // update may change the key (a class keyed by FKey names the record by the key it now holds).
    virtual QString WrittenKeyWhere() { return KeyWhere(); }
    // The columns in the class's order, bound to the properties they load.
    virtual std::vector<Binding> Columns() = 0;

    // Pieces of SQL text. Every text value goes through Q (quoted, quotes doubled); a date or time text goes
    // between '#' signs only when it has the shape of one, else it is made a literal the database refuses.
    static QString Q(const QString& v);
    static QString D(const QString& v);
    template <typename T>
    static QString N(T v) {
        if constexpr (std::is_same_v<T, float>)
            return vb::CStrSingle(v);
        else if constexpr (std::is_floating_point_v<T>)
            return vb::CStrDouble(v);
        else
            return QString::number(static_cast<qlonglong>(v));
    }
    static const QChar CR;

    // A number never given before for `table`: one above both its largest key and the largest number ever
    // given for it (kept in T_LastID, made when an older database lacks it), so a deleted record's number
    // is not given to a new one. The number is taken at once, in a piece of work of its own or inside the
    // caller's. Throws ado::Error on any failure, including an id beyond maxValue (Overflow). With a count,
    // that many successive numbers are taken at once and the first is returned.
    int64_t NextId(const QString& keyColumn, const QString& table, int64_t maxValue, int64_t count = 1);

    // Where the row this object expects stands now (inside the caller's transaction, so nothing can change
    // it before the write that follows): as read, changed, or gone. AsRead when nothing is expected.
    // Throws ado::Error.
    enum class Standing { AsRead, Changed, Gone };
    Standing StandsAsRead();
    // The result an Update (deleting false) or Delete reports for a row that no longer stands as read, or
    // DB_OK when it does; runs `write` only then, in one piece of work with the comparison.
    eDB_RESULT WriteIfAsRead(bool deleting, QString& ErrStr, const std::function<eDB_RESULT()>& write);
    // After an update of the row numbered rowId: the kept columns back to their values as read.
    void WriteBackKept(const QVariant& rowId);

    // Fills MySql with the fields and, unless exact, one empty entry after them.
    static bool FillSQLField(SQLFieldArray& MySql, std::initializer_list<SQLField> fields, bool exact = false);

    // Opens the object's recordset on sql and returns its rows as a text block: columns joined by a tab,
    // each row ending with a carriage return; RetRow counts on. Empty on no row or any failure.
    QString RowText(const QString& sql, int32_t& RetRow);
    // Opens the object's recordset on sql; returns it when it has rows, else null. Null on failure.
    ado::RecordsetPtr RecordsetOf(const QString& sql);
    // Reopens the object's recordset on sql (the lookups of the classes); throws ado::Error.
    void Reopen(const QString& sql, int cursorType = ado::adOpenKeyset);
    // The same with sql's parameters ('?') bound to `values` in order: a value given or stored is never
    // part of the statement's text. Throws ado::Error.
    void Reopen(const QString& sql, const QVariantList& values);

    ado::Connection* conn_ = nullptr;
    ado::RecordsetPtr rs_;
    ClsBaseCursor cursor_;
    StoredRow stored_;
    QString keyAsStored_;  // the condition KeyAsStored gave
    QStringList kept_;     // KeepAsStored
    // The text properties given longer than their widths: where each lies in this object, and its width.
    std::vector<std::pair<std::ptrdiff_t, int>> given_;
    bool rowRead_ = false;
    QString rowError_;
    QStringList rowUnread_;
};

// The definition of the table of numbers given, as the database definition holds it.
extern const char* const kLastIdTableSql;

// A stored value against the text a list's cell shows of it, compared as a deletion from a list compares
// them.
bool ShownValueHolds(const QVariant& stored, const QVariant& shown);

// Text of one cell in a row text block: tabs and line breaks inside become blanks, so they never split a row.
QString RowCell(const QVariant& v);
