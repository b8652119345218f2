#include "core/clsRecord.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ado/Command.h"
#include "ado/JetSql.h"
#include "core/KeyReferences.h"

const QChar clsRecord::CR(13);

clsRecord::clsRecord() : rs_(std::make_shared<ado::Recordset>()) {}

clsRecord::~clsRecord() = default;

QString clsRecord::GetSelString(int32_t) { return QStringLiteral(" * "); }

void clsRecord::HRecordset(ado::RecordsetPtr rs) {
    cursor_.HRecordset(rs);
    rs_ = std::move(rs);
}

ado::RecordsetPtr clsRecord::HRecordset() { return cursor_.HRecordset(); }

int32_t clsRecord::HRecordCount() { return cursor_.HRecordCount(); }

void clsRecord::HConnect(ado::Connection* conn) {
    cursor_.HConnect(conn);
    conn_ = cursor_.HConnect();
}

ado::Connection* clsRecord::HConnect() { return cursor_.HConnect(); }

eDB_RESULT clsRecord::DoSearch(QString& ErrStr, int32_t ExtraParam) {
    rowRead_ = false;
    rowError_.clear();
    rowUnread_.clear();
    const std::optional<BoundWhere> bound = BoundSearch(ExtraParam);
    const eDB_RESULT r =
        bound ? SelectRecords(SourceName(), bound->where, bound->values, GetSelString(0), conn_, rs_, ErrStr)
              : SelectRecords(SourceName(), GetWhereString(ExtraParam), GetSelString(0), conn_, rs_, ErrStr);
    if (r == DB_SELOK) {
        cursor_.HRecordset(rs_);
        if (LoadFieldValue(ErrStr, ExtraParam) != DB_OK) return DB_SELERR;
    }
    return r;
}

namespace {

QString NullUse() { return QStringLiteral("Invalid use of Null"); }

}  // namespace

// Empties what one binding loads, so a value that could not be read is never left from the row before.
void clsRecord::ClearBinding(const Binding& b) {
    if (b.text) b.text->clear();
    if (b.i16) *b.i16 = 0;
    if (b.i32) *b.i32 = 0;
    if (b.f32) *b.f32 = 0;
    if (b.u8) *b.u8 = 0;
    if (b.i64) *b.i64 = 0;
}

void clsRecord::LoadBinding(const Binding& b, const QVariant& v) {
    switch (b.conv) {
        case Conv::Text:
        case Conv::TextTrim: {
            QString t = vb::Text(v);
            if (b.conv == Conv::TextTrim) t = vb::Trim(t);
            *b.text = t;
            break;
        }
        case Conv::Flag: {
            const double d = v.isNull() ? 0.0 : vb::CDbl(v);
            // A number the column cannot hold means neither on nor off: told, as any number beyond range.
            if (b.i16) static_cast<void>(vb::CInt(d));
            if (b.i32) static_cast<void>(vb::CLng(d));
            const bool on = d != 0.0;
            if (b.i16) *b.i16 = on ? 1 : 0;
            if (b.i32) *b.i32 = on ? 1 : 0;
            if (b.u8) *b.u8 = on ? 1 : 0;
            if (b.f32) *b.f32 = on ? 1 : 0;
            break;
        }
        case Conv::Direct:
        case Conv::NumText: {
            double d = 0;
            if (b.conv == Conv::NumText) {
                // A text that is no number is no 0: it is told, not counted.
                if (!v.isNull() && !vb::Trim(vb::Text(v)).isEmpty()) d = vb::CDbl(v);
            } else {
                if (v.isNull()) throw ado::Error(94, NullUse());
                d = vb::CDbl(v);
            }
            if (b.i64) {
                // A record number: SQLite's own integer is taken as it is.
                const auto type = v.typeId();
                if (type == QMetaType::LongLong || type == QMetaType::Int) {
                    *b.i64 = v.toLongLong();
                } else {
                    if (!(std::abs(d) < 9.2e18)) throw vb::Overflow();
                    *b.i64 = static_cast<int64_t>(std::llround(d));
                }
            }
            if (b.i16) *b.i16 = vb::CInt(d);
            if (b.i32) *b.i32 = vb::CLng(d);
            if (b.f32) {
                if (std::abs(d) > 3.402823e38) throw vb::Overflow();
                *b.f32 = static_cast<float>(d);
            }
            if (b.u8) {
                const int16_t i = vb::CInt(d);
                if (i < 0 || i > 255) throw vb::Overflow();
                *b.u8 = static_cast<uint8_t>(i);
            }
            if (b.text) *b.text = vb::Text(v);
            break;
        }
    }
}

int16_t clsRecord::SmallNumberOf(const QVariant& value) {
    int16_t n = 0;
    LoadBinding(Bind("", n, Conv::NumText), value);
    return n;
}

eDB_RESULT clsRecord::LoadFieldValue(QString& ErrStr, int32_t) {
    rowRead_ = false;
    // The properties hold the row as stored now, not what was given.
    given_.clear();
    const std::vector<Binding> columns = Columns();
    if (!rs_) {
        for (const Binding& b : columns) ClearBinding(b);
        ErrStr = QStringLiteral("Object variable not set.");
        return DB_FAIL;
    }
    // Every column is read on its own: one that cannot be read is emptied and the others still come from
    // this row, so its key names it; the first failure is noted on the connection for the lists to tell.
    QStringList unread;
    std::optional<ado::Error> first;
    for (const Binding& b : columns) {
        try {
            LoadBinding(b, rs_->Field(QString::fromLatin1(b.column)));
            continue;
        } catch (const ado::Error& e) {
            if (!first) first = e;
        } catch (const vb::Overflow& e) {
            if (!first) first = ado::Error(ado::hr::Overflow, QString::fromUtf8(e.what()));
        } catch (const vb::TypeMismatch& e) {
            if (!first) first = ado::Error(ado::hr::TypeMismatch, QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            if (!first) first = ado::Error(ado::hr::Fail, QString::fromUtf8(e.what()));
        }
        ClearBinding(b);
        unread << QString::fromLatin1(b.column);
    }
    rowUnread_ = unread;
    if (!first) {
        rowRead_ = true;
        rowError_.clear();
        return DB_OK;
    }
    rowError_ = QStringLiteral("%1（%2）").arg(first->Description, unread.join(QStringLiteral("、")));
    ErrStr = first->Description;
    if (conn_) conn_->Note(ado::Error(first->Number, rowError_));
    return DB_FAIL;
}

void clsRecord::MarkUnread(const char* column, const QString& reason) {
    const bool first = rowRead_;
    rowRead_ = false;
    rowUnread_ << QString::fromLatin1(column);
    const QString text = QStringLiteral("%1（%2）").arg(reason, QString::fromLatin1(column));
    rowError_ = rowError_.isEmpty() ? text : rowError_ + QStringLiteral("；") + text;
    // One note per row, as for a value that cannot be converted.
    if (first && conn_) conn_->Note(ado::Error(ado::hr::TypeMismatch, rowError_));
}

bool clsRecord::MovePrevious() {
    if (!cursor_.MovePrevious()) return false;
    QString e;
    return LoadFieldValue(e, 0) != 0;
}

bool clsRecord::MoveLast() {
    if (!cursor_.MoveLast()) return false;
    QString e;
    return LoadFieldValue(e, 0) != 0;
}

bool clsRecord::MoveFirst() {
    if (!cursor_.MoveFirst()) return false;
    QString e;
    return LoadFieldValue(e, 0) != 0;
}

bool clsRecord::MoveNext() {
    if (!cursor_.MoveNext()) return false;
    QString e;
    return LoadFieldValue(e, 0) != 0;
}

QString clsRecord::GetClipString() { return cursor_.GetClipString(); }
bool clsRecord::IsNothing() { return cursor_.IsNothing(); }
bool clsRecord::ISEOF() { return cursor_.ISEOF(); }
bool clsRecord::ISBOF() { return cursor_.ISBOF(); }

void clsRecord::NoteGivenText(const QString& property, int width) {
    const std::ptrdiff_t at = reinterpret_cast<const char*>(&property) - reinterpret_cast<const char*>(this);
    const auto noted =
        std::find_if(given_.begin(), given_.end(), [at](const auto& g) { return g.first == at; });
    const bool tooLong = width >= 0 && vb::Len(property) > width;
    if (noted != given_.end()) {
        if (tooLong)
            noted->second = width;
        else
            given_.erase(noted);
    } else if (tooLong) {
        given_.emplace_back(at, width);
    }
}

std::optional<clsRecord::TooLongText> clsRecord::TooLong(const QStringList& written) {
    if (given_.empty()) return std::nullopt;
    for (const Binding& b : Columns()) {
        if (!b.text) continue;
        if (!written.isEmpty() && !written.contains(QLatin1String(b.column), Qt::CaseInsensitive)) continue;
        const std::ptrdiff_t at = reinterpret_cast<const char*>(b.text) - reinterpret_cast<const char*>(this);
        const auto noted =
            std::find_if(given_.begin(), given_.end(), [at](const auto& g) { return g.first == at; });
        if (noted == given_.end()) continue;
        const QString column = QString::fromLatin1(b.column);
        const int width = WidthOf(b.column, noted->second);
        if (vb::Len(*b.text) > width && !kept_.contains(column, Qt::CaseInsensitive))
            return TooLongText{column, width, *b.text};
    }
    return std::nullopt;
}

QString clsRecord::TooLongWords(const QString& what, const QString& text, int width) {
    return QStringLiteral("%1“%2”有%3个字符，超过了能保存的%4个字符。")
        .arg(what, text)
        .arg(vb::Len(text))
        .arg(width);
}

bool clsRecord::GivenFits(QString& ErrStr, const QStringList& written) {
    const std::optional<TooLongText> t = TooLong(written);
    if (!t) return true;
    ErrStr = TooLongWords(t->column, t->text, t->width);
    return false;
}

eDB_RESULT clsRecord::Add(QString& ErrStr, int32_t ExtraParam) {
    if (!GivenFits(ErrStr)) return DB_ADDERR;
    const QString fields = GetValueFields(0);
    const QString where = GetWhereString(ExtraParam);
    const QString values = GetValuesString(0);
    bool check = false;
    return InsertRecord(TableName(), where, fields, values, conn_, rs_, ErrStr, check);
}

eDB_RESULT clsRecord::Update(QString& ErrStr, int32_t ExtraParam) {
    if (!GivenFits(ErrStr)) return DB_UPDERR;
    const QString body = GetBodyString(ExtraParam);
    return WriteIfAsRead(false, ErrStr,
                         [&] { return UpdateRecord(TableName(), KeyWhere(), body, conn_, rs_, ErrStr); });
}

eDB_RESULT clsRecord::Delete(QString& ErrStr, int32_t) {
    return WriteIfAsRead(true, ErrStr,
                         [&] { return DeleteRecord(TableName(), KeyWhere(), conn_, rs_, ErrStr); });
}

void clsRecord::KeyAsStored(const QString& column, const QVariant& value) {
    QString literal;
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            literal = QString::number(value.toLongLong());
            break;
        case QMetaType::Double:
            literal = QString::number(value.toDouble(), 'g', 17);
            break;
        default:
            literal = value.isNull() ? QStringLiteral("NULL") : Q(value.toString());
            break;
    }
    keyAsStored_ = QLatin1Char(' ') + column +
                   (value.isNull() ? QStringLiteral(" IS ") : QStringLiteral("=")) + literal +
                   QLatin1Char(' ');
}

QString clsRecord::KeyWhere() {
    return keyAsStored_.isEmpty() ? GetWhereString(0) : keyAsStored_;
}

namespace {

ado::Connection& Open(ado::Connection* conn) {
    if (!conn || !conn->IsOpen()) throw ado::Error(ado::hr::NotOpen, ado::ClosedConnectionText());
    return *conn;
}

// A stored value against the one expected. Against a row this object read from the table itself (exact):
// the same value, NULL only as NULL, text character for character, so another writer's trailing blank or
// tab is a change. Against a list's cells: the same text as the list shows it, where a null and an empty
// text look alike, and so do a tab or line break and the blank a cell shows for it.
bool SameValue(const QVariant& now, const QVariant& expected, bool exact) {
    if (exact) {
        if (now.isNull() || expected.isNull()) return now.isNull() && expected.isNull();
        const bool nowText = now.typeId() == QMetaType::QString;
        const bool expectedText = expected.typeId() == QMetaType::QString;
        if (nowText || expectedText) return nowText && expectedText && now.toString() == expected.toString();
        return now == expected;
    }
    if (now.isNull() || expected.isNull()) return vb::Text(now).isEmpty() && vb::Text(expected).isEmpty();
    if (now.typeId() == QMetaType::QString || expected.typeId() == QMetaType::QString)
        return vb::Trim(RowCell(now)) == vb::Trim(RowCell(expected));
    return now == expected;
}

// A row this object read from the table itself is named by its own row number and the key condition it
// was read or written by, so a row number given again after a repair can never name another record.
QString RowIdWhere(const QVariant& rowId, const QString& keyWhere) {
    return QStringLiteral("rowid=") + QString::number(rowId.toLongLong()) + QStringLiteral(" AND (") +
           keyWhere + QLatin1Char(')');
}

// The row number of the one row `where` names in `table`; null when none or more than one.
QVariant RowIdOf(ado::Connection& conn, const QString& table, const QString& where) {
    ado::Recordset id;
    id.Open(QStringLiteral("SELECT rowid AS F_RowID FROM ") + table + QChar(13) + QStringLiteral("WHERE ") +
                where,
            conn);
    return id.RecordCount() == 1 ? id.Field(QStringLiteral("F_RowID")) : QVariant();
}

}  // namespace

const char* const kLastIdTableSql =
    "CREATE TABLE T_LastID (F_Table VARCHAR(30) NOT NULL PRIMARY KEY, F_LastID INTEGER NOT NULL DEFAULT 0)";

eDB_RESULT clsRecord::ReadStored(QString& ErrStr) {
    rowRead_ = false;
    rowError_.clear();
    rowUnread_.clear();
    try {
        const QString key = KeyWhere();
        const QVariant rowId = RowIdOf(Open(conn_), TableName(), key);
        if (rowId.isNull()) return DB_SELEMPTY;
        const QString where = RowIdWhere(rowId, key);
        auto row = std::make_shared<ado::Recordset>();
        row->Open(QStringLiteral("SELECT * FROM ") + TableName() + CR + QStringLiteral("WHERE ") + where,
                  Open(conn_));
        if (row->RecordCount() < 1) return DB_SELEMPTY;
        StoredRow read;
        read.where = where;
        read.exact = true;
        read.columns = row->Columns();
        for (const QVariant& v : row->Rows().front()) read.values << v;
        if (SourceName() != TableName()) {
            // The properties come from the saved query the class reads (names joined to the row).
            const eDB_RESULT r = SelectRecords(SourceName(), key, GetSelString(0), conn_, rs_, ErrStr);
            if (r != DB_SELOK) return r;
            row = rs_;
        }
        HRecordset(row);
        // A row with a column that cannot be read is still the stored row: its writes expect it as it
        // stands, and RowError names the columns, so an editor can tell them and have them typed again.
        const bool whole = LoadFieldValue(ErrStr, 0) == DB_OK;
        stored_ = read;
        if (!whole) {
            ErrStr = rowError_;
            return DB_SELERR;
        }
        return DB_SELOK;
    } catch (const ado::Error& e) {
        ErrStr = e.Text();
    } catch (const std::exception& e) {
        ErrStr = QString::fromUtf8(e.what());
    }
    return DB_SELERR;
}

clsRecord::Standing clsRecord::StandsAsRead() {
    if (!stored_.Armed()) return Standing::AsRead;
    ado::Recordset now;
    now.Open(QStringLiteral("SELECT * FROM ") + TableName() + CR + QStringLiteral("WHERE ") + stored_.where,
             Open(conn_));
    if (now.RecordCount() < 1) return Standing::Gone;
    if (now.RecordCount() > 1) return Standing::Changed;
    for (qsizetype i = 0; i < stored_.columns.size(); ++i) {
        const int index = now.FieldIndex(stored_.columns[i]);
        if (index < 0 || !SameValue(now.Field(index), stored_.values.value(i), stored_.exact))
            return Standing::Changed;
    }
    return Standing::AsRead;
}

eDB_RESULT clsRecord::WriteIfAsRead(bool deleting, QString& ErrStr,
                                    const std::function<eDB_RESULT()>& write) {
    // Without a connection the write itself reports the failure.
    if (!stored_.Armed() || !conn_ || !conn_->IsOpen()) return write();
    try {
        KeyReferences::Work work(*conn_);
        switch (StandsAsRead()) {
            case Standing::Gone:
                return deleting ? DB_DELNONE : DB_UPDNONE;
            case Standing::Changed:
                return deleting ? DB_DELCHANGED : DB_UPDCHANGED;
            case Standing::AsRead:
                break;
        }
        // The row's own number stays with it through the update, also when the update changes its key.
        const QVariant rowId = deleting ? QVariant() : RowIdOf(*conn_, TableName(), stored_.where);
        const eDB_RESULT r = write();
        if (r != (deleting ? DB_DELOK : DB_UPDOK)) return r;
        if (!deleting && !rowId.isNull()) WriteBackKept(rowId);
        // What this object wrote, as stored: read back before the commit, so no other writer comes between,
        // and expected by the next write of the same record (an editor that stays open saves again).
        StoredRow written;
        if (!rowId.isNull()) {
            const QString where = RowIdWhere(rowId, WrittenKeyWhere());
            ado::Recordset row;
            row.Open(QStringLiteral("SELECT * FROM ") + TableName() + CR + QStringLiteral("WHERE ") + where,
                     *conn_);
            if (row.RecordCount() == 1) {
                written = StoredRow{where, row.Columns(), {}, true};
                for (const QVariant& v : row.Rows().front()) written.values << v;
            }
        }
        work.Commit();
        stored_ = written;
        return r;
    } catch (const ado::Error& e) {
        ErrStr = e.Text();
    }
    return deleting ? DB_DELERR : DB_UPDERR;
}

void clsRecord::WriteBackKept(const QVariant& rowId) {
    if (!stored_.exact || kept_.isEmpty()) return;
    QStringList sets;
    QVariantList values;
    for (const QString& column : kept_) {
        // Names matched without case, as the database matches them.
        qsizetype i = -1;
        for (qsizetype k = 0; k < stored_.columns.size() && i < 0; ++k)
            if (stored_.columns.at(k).compare(column, Qt::CaseInsensitive) == 0) i = k;
        if (i < 0) continue;
        sets << stored_.columns.at(i) + QStringLiteral("=?");
        values << stored_.values.value(i);
    }
    if (sets.isEmpty()) return;
    // Bound, so a text, a number and a NULL go back as the same kind of value, byte for byte.
    ado::Command put(*conn_, QStringLiteral("UPDATE ") + TableName() + QStringLiteral(" SET ") +
                                 sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=") +
                                 QString::number(rowId.toLongLong()));
    for (int i = 0; i < values.size(); ++i) put.Bind(i + 1, values.at(i));
    put.Execute();
}

QString clsRecord::Q(const QString& v) { return ado::Quote(v); }

QString clsRecord::D(const QString& v) {
    // Only the characters of date and time texts may stand between the '#' signs; anything else could end
    // the literal early and change the statement, so it is replaced by a literal the database refuses.
    static const QRegularExpression shape(QStringLiteral("^[0-9 :/.\\-]*$"));
    if (shape.match(v).hasMatch()) return QLatin1Char('#') + v + QLatin1Char('#');
    return QStringLiteral("#invalid date#");
}

int64_t clsRecord::NextId(const QString& keyColumn, const QString& table, int64_t maxValue, int64_t count) {
    ado::Connection& conn = Open(conn_);
    KeyReferences::Work work(conn);
    conn.ExecuteNative(QStringLiteral("CREATE TABLE IF NOT EXISTS ") +
                       QString::fromLatin1(kLastIdTableSql).mid(13));
    // Numbers only: SQLite's max() ranks a text another program stored above every number.
    const auto largestOf = [&](const QString& sql) -> int64_t {
        ado::Recordset rs;
        rs.Open(sql, conn);
        if (rs.RecordCount() < 1) return 0;
        const QVariant v = rs.Field(QStringLiteral("F_MaxID"));
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
        const double d = vb::Val(vb::Text(v));
        if (!(std::abs(d) < 9.2e18))
            throw ado::Error(ado::hr::Overflow, QString::fromUtf8(vb::Overflow().what()));
        return static_cast<int64_t>(std::ceil(d));
    };
    const int64_t inTable =
        largestOf(QStringLiteral("select max(") + keyColumn + QStringLiteral(") as F_MaxID from ") + table +
                  QStringLiteral(" where typeof(") + keyColumn + QStringLiteral(") in ('integer','real')"));
    // The numbers kept for the table, also under its name written with blanks at the ends or in the other
    // case (another program's row): each is a number given before. One that is no whole number is told,
    // never read as 0, which would give numbers out again.
    int64_t kept = 0;
    ado::Command keptRows(conn, QStringLiteral("select F_Table, F_LastID from T_LastID where "
                                               "upper(trim(F_Table))=upper(?)"));
    keptRows.Bind(1, table);
    for (const auto& row : keptRows.Rows()) {
        const QVariant v = row.at(1);
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
            throw ado::Error(
                ado::hr::TypeMismatch,
                QStringLiteral(
                    "%1（T_LastID.F_LastID）：%2已给出的最大编号“%3”不是整数，无法确定新记录的编号。")
                    .arg(QString::fromUtf8(vb::TypeMismatch().what()), vb::Text(row.at(0)),
                         v.isNull() ? QStringLiteral("（空）") : vb::Text(v)));
        kept = std::max<int64_t>(kept, v.toLongLong());
    }
    const int64_t largest = std::max(inTable, kept);
    const int64_t taken = std::max<int64_t>(count, 1);
    // The next number beyond the column's range is told with the column and the number reached, and where
    // that number was kept.
    if (largest >= maxValue || taken - 1 > maxValue - largest - 1)
        throw ado::Error(ado::hr::Overflow,
                         QStringLiteral("%1（%2）：已有编号%3%5，新记录的编号将超出%4。")
                             .arg(QString::fromUtf8(vb::Overflow().what()), keyColumn,
                                  QString::number(largest), QString::number(maxValue),
                                  largest > inTable ? QStringLiteral("（T_LastID.F_LastID）") : QString()));
    const int64_t first = largest + 1;
    const int64_t next = first + taken - 1;
    ado::Command update(conn,
                        QStringLiteral("update T_LastID set F_LastID=? where F_Table=? COLLATE JETTEXT"));
    if (update.Bind(1, static_cast<qlonglong>(next)).Bind(2, table).Execute() == 0) {
        ado::Command add(conn, QStringLiteral("insert into T_LastID (F_Table,F_LastID) values (?,?)"));
        add.Bind(1, table).Bind(2, static_cast<qlonglong>(next)).Execute();
    }
    work.Commit();
    return first;
}

bool clsRecord::FillSQLField(SQLFieldArray& MySql, std::initializer_list<SQLField> fields, bool exact) {
    MySql.assign(fields.begin(), fields.end());
    if (!exact) MySql.push_back(SQLField{});
    return true;
}

QString RowCell(const QVariant& v) {
    QString t = vb::Text(v);
    // Most texts hold no tab or line break; those stay shared rather than copied.
    const auto control = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(t.cbegin(), t.cend(), control)) return t;
    for (QChar& c : t)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return t;
}

QString clsRecord::RowText(const QString& sql, int32_t& RetRow) {
    try {
        Reopen(sql);
        if (rs_->RecordCount() < 1) return QString();
        QString out;
        for (const auto& row : rs_->Rows()) {
            ++RetRow;
            for (size_t i = 0; i < row.size(); ++i) {
                if (i) out += QLatin1Char('\t');
                out += RowCell(row[i]);
            }
            out += CR;
        }
        rs_->MoveLast();
        rs_->MoveNext();  // at EOF, as after the reading loop
        return out;
    } catch (const std::exception& e) {
        NoteReadFailure(conn_, e);
        return QString();
    }
}

ado::RecordsetPtr clsRecord::RecordsetOf(const QString& sql) {
    try {
        Reopen(sql);
        if (rs_->RecordCount() > 0) return rs_;
    } catch (const std::exception& e) {
        NoteReadFailure(conn_, e);
    }
    return nullptr;
}

void clsRecord::Reopen(const QString& sql, int cursorType) { ReopenRecordset(rs_, conn_, sql, cursorType); }

void clsRecord::Reopen(const QString& sql, const QVariantList& values) { ReopenRecordset(rs_, conn_, sql, values); }

bool clsRecord::GetSQLField(SQLFieldArray&) { return false; }

QString clsRecord::ExeSearch(const QString&, int32_t&, const QString&) { return QString(); }

ado::RecordsetPtr clsRecord::ExeSearchWithRecord(const QString&, const QString&) { return nullptr; }

bool ShownValueHolds(const QVariant& stored, const QVariant& shown) { return SameValue(stored, shown, false); }
