#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "ado/Recordset.h"

// How one cell of a row text block is written from the current row.
struct RowBlockCell {
    enum Kind {
        Text,      // the value's text
        Date,      // the value's text; a valid date as "yyyy-mm-dd"
        Yes,       // "是" when the leading number is not 0, else ""
        YesNo,     // "是" when the leading number is not 0, else "否"
        Whole,     // the leading number rounded to 32 bits (half to even); "" when 0
        TermAddr,  // the value's text on a terminal swipe (F_IsKQ not 0), "" on a swipe entered by hand
        TermName,  // the value's text on a terminal swipe, "手工输入" on a swipe entered by hand
    };
    const char* column;
    Kind kind = Text;
    bool names = false;  // the cell is part of how a message names its row
};

// The rows of rs, from the first to the end, as a row text block: the cells of each row joined by a tab,
// every row ending with a carriage return; tabs and line breaks inside a value become blanks. RetRow
// counts on by one per row begun. Throws (ado::Error, vb::Overflow) when a column is missing or a number
// does not fit; the caller turns that into an empty result.
// A flag (Yes, YesNo) that is no number is shown as stored and noted for TakeUnreadCells.
QString RowBlock(ado::Recordset& rs, std::initializer_list<RowBlockCell> cells, int32_t& RetRow);

// A value a list's row text shows as stored because it cannot be read as what its column holds, named by
// its row and column ("E01 2026-06-01：类型不匹配（F_CancelIn1）"): noted while the text is made, and
// taken (and forgotten) by the list that tells them.
void NoteUnreadCell(const QString& row, const QString& column, const QString& reason);
QStringList TakeUnreadCells();

// The list search of the record classes: reopens rs over conn on "select * from <source> where <where>"
// (where may end with an order) and returns its rows as RowBlock does; "" when nothing matches or the
// lookup or a cell fails.
QString SearchRowBlock(ado::RecordsetPtr& rs, ado::Connection* conn, const QString& source,
                       const QString& where, std::initializer_list<RowBlockCell> cells, int32_t& RetRow);
