/*
 * Navigates the recordset a record object shares with this cursor. Every member defined here
 * reaches it through Need, which throws ado::Error when none is set. Each move then reports
 * whether the cursor stands on a row.
 */
#include "core/ClsBaseCursor.h"

#include "vbrt/Vb.h"

namespace {
ado::Recordset& Need(const ado::RecordsetPtr& rs) {
    if (!rs) throw ado::Error(ado::hr::ObjectClosed, QStringLiteral("Object variable not set."));
    return *rs;
}
}  // namespace

int32_t ClsBaseCursor::HRecordCount() { return static_cast<int32_t>(Need(rs_).RecordCount()); }

// Dereferences rs_ unchecked, and is called only after Need has checked it.
bool ClsBaseCursor::OnRow() const { return !rs_->Eof() && !rs_->Bof(); }

// At BOF it returns false without moving, so no move before the start is attempted.
bool ClsBaseCursor::MovePrevious() {
    auto& rs = Need(rs_);
    if (rs.Bof()) return false;
    rs.MovePrevious();
    return OnRow();
}

bool ClsBaseCursor::MoveLast() {
    Need(rs_).MoveLast();
    return OnRow();
}

bool ClsBaseCursor::MoveFirst() {
    Need(rs_).MoveFirst();
    return OnRow();
}

// At EOF it returns false without moving, as MovePrevious does at BOF.
bool ClsBaseCursor::MoveNext() {
    auto& rs = Need(rs_);
    if (rs.Eof()) return false;
    rs.MoveNext();
    return OnRow();
}

// Walks every row whatever the current position. Each value goes through vb::Text, with tabs only
// between fields and '\r' after each row.
QString ClsBaseCursor::GetClipString() {
    auto& rs = Need(rs_);
    QString out;
    for (const auto& row : rs.Rows()) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += QLatin1Char('\t');
            out += vb::Text(row[i]);
        }
        out += QLatin1Char('\r');
    }
    return out;
}

bool ClsBaseCursor::ISEOF() { return Need(rs_).Eof(); }
bool ClsBaseCursor::ISBOF() { return Need(rs_).Bof(); }
