#include "core/clsRecord.h"

#include <QRegularExpression>

#include "ado/JetSql.h"
#include <cmath>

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
    const eDB_RESULT r = SelectRecords(SourceName(), GetWhereString(ExtraParam), GetSelString(0), conn_, rs_, ErrStr);
    if (r == DB_SELOK) {
        cursor_.HRecordset(rs_);
        LoadFieldValue(ErrStr, ExtraParam);
    }
    return r;
}

namespace {

QString NullUse() { return QStringLiteral("Invalid use of Null"); }

}  // namespace

eDB_RESULT clsRecord::LoadFieldValue(QString& ErrStr, int32_t) {
    try {
        if (!rs_) throw ado::Error(ado::hr::ObjectClosed, QStringLiteral("Object variable not set."));
        for (const Binding& b : Columns()) {
            const QVariant v = rs_->Field(QString::fromLatin1(b.column));
            switch (b.conv) {
                case Conv::Text:
                case Conv::TextTrim: {
                    QString t = vb::Text(v);
                    if (b.conv == Conv::TextTrim) t = vb::Trim(t);
                    *b.text = t;
                    break;
                }
                case Conv::Flag: {
                    const bool on = !v.isNull() && vb::CDbl(v) != 0.0;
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
                        d = vb::Val(vb::Text(v));
                    } else {
                        if (v.isNull()) throw ado::Error(94, NullUse());
                        d = vb::CDbl(v);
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
        return DB_OK;
    } catch (const ado::Error& e) {
        ErrStr = e.Description;
    } catch (const std::exception& e) {
        ErrStr = QString::fromUtf8(e.what());
    }
    return DB_FAIL;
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

eDB_RESULT clsRecord::Add(QString& ErrStr, int32_t ExtraParam) {
    const QString fields = GetValueFields(0);
    const QString where = GetWhereString(ExtraParam);
    const QString values = GetValuesString(0);
    bool check = false;
    return InsertRecord(TableName(), where, fields, values, conn_, rs_, ErrStr, check);
}

eDB_RESULT clsRecord::Update(QString& ErrStr, int32_t ExtraParam) {
    const QString body = GetBodyString(ExtraParam);
    return UpdateRecord(TableName(), GetWhereString(0), body, conn_, rs_, ErrStr);
}

eDB_RESULT clsRecord::Delete(QString& ErrStr, int32_t) {
    return DeleteRecord(TableName(), GetWhereString(0), conn_, rs_, ErrStr);
}

QString clsRecord::Q(const QString& v) { return ado::Quote(v); }

QString clsRecord::D(const QString& v) {
    // Only the characters of date and time texts may stand between the '#' signs; anything else could end
    // the literal early and change the statement, so it is replaced by a literal the database refuses.
    static const QRegularExpression shape(QStringLiteral("^[0-9 :/.\\-]*$"));
    if (shape.match(v).hasMatch()) return QLatin1Char('#') + v + QLatin1Char('#');
    return QStringLiteral("#invalid date#");
}

int64_t clsRecord::NextId(const QString& keyColumn, const QString& table, int64_t maxValue) {
    Reopen(QStringLiteral("select max(") + keyColumn + QStringLiteral(") as F_MaxID from ") + table);
    int64_t next = 1;
    if (!(rs_->Eof() && rs_->Bof())) {
        const double d = vb::Val(vb::Text(rs_->Field(QStringLiteral("F_MaxID")))) + 1;
        if (d > static_cast<double>(maxValue)) throw ado::Error(ado::hr::Overflow, QStringLiteral("Overflow"));
        next = static_cast<int64_t>(d);
    }
    return next;
}

bool clsRecord::FillSQLField(SQLFieldArray& MySql, std::initializer_list<SQLField> fields, bool exact) {
    MySql.assign(fields.begin(), fields.end());
    if (!exact) MySql.push_back(SQLField{});
    return true;
}

QString RowCell(const QVariant& v) {
    QString t = vb::Text(v);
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
    } catch (const std::exception&) {
        return QString();
    }
}

ado::RecordsetPtr clsRecord::RecordsetOf(const QString& sql) {
    try {
        Reopen(sql);
        if (rs_->RecordCount() > 0) return rs_;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void clsRecord::Reopen(const QString& sql, int cursorType) { ReopenRecordset(rs_, conn_, sql, cursorType); }

bool clsRecord::GetSQLField(SQLFieldArray&) { return false; }

QString clsRecord::ExeSearch(const QString&, int32_t&, const QString&) { return QString(); }

ado::RecordsetPtr clsRecord::ExeSearchWithRecord(const QString&, const QString&) { return nullptr; }
