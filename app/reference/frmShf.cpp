/*
 * Lists the shifts through RecordList<clsShift, frmShfE>, set up by ShiftSetup. RowValues turns
 * each stored shift into a ShiftValues, and Cells turns that into 39 grid cells. The 14 shown
 * cells hold the name, type, eight formatted times and four limits; the rest hold the raw hours,
 * minutes, switches and overtime limit. The editor's report of 31 values is rebuilt into the same
 * ShiftValues and cells before the base updates the grid, so a saved row matches a loaded one.
 * Rows are keyed by the shift name from RowKey.
 */
#include "reference/frmShf.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "ui/Guard.h"
#include "vbrt/Vb.h"

namespace {

// 39 = 14 shown cells + 12 raw period hours and minutes + 4 overtime hours and minutes + 4 use
// switches + 4 overtime switches + the overtime limit.
constexpr int kCols = 39;
// 2 text cells + 8 times + 4 limits put the first raw value at column 14.
constexpr int kFirstHidden = 14;

ListForm::Setup ShiftSetup() {
    ListForm::Setup s;
    s.captionId = 751;
    s.formatId = 750;
    s.cols = kCols;
    s.reportKey = QStringLiteral("G_SHIFT");
    s.keys = ListForm::KeyAdd | ListForm::KeyPrint | ListForm::KeyEdit | ListForm::KeyDelete;
    s.buttons = {QStringLiteral("BTN_ADD"),   QStringLiteral("BTN_EDIT"),    QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_PRINT"), QStringLiteral("BTN_PREVIEW"), QStringLiteral("BTN_EXCEL"),
                 QStringLiteral("BTN_CLOSE")};
    // The visible columns keep the widths of the header text.
    s.lastColumnFills = false;
    return s;
}

QString Num(int value) {
    return QString::number(value);
}

// A limit as loaded: empty for 0.
QString LimitCell(int16_t value) {
    return value == 0 ? QString() : Num(value);
}

// The 39 cells of a shift: name, type, then the values in the order of the editor's report.
struct ShiftValues {
    QString name, type;
    int16_t use[4];
    int16_t limitIn, limitOut, limitCd, limitZt;
    int16_t h[8], m[8];  // in1, out1, in2, out2, in3, out3, overtime start, overtime end
    int16_t over[4];
    int16_t overLimit;
};

QStringList Cells(const ShiftValues& v, bool fromEditor) {
    QStringList c{v.name, v.type};
    // Times t=0..5 are the in and out of periods 1-3, so period t/2 decides whether each is shown.
    // For example, out2 (t=3) shows empty when use[1] is 0.
    for (int t = 0; t < 6; ++t) c << frmShf::FormatTime(v.h[t], v.m[t], v.use[t / 2] != 0);
    // The overtime start and end are always formatted as in use, whatever its switch says.
    c << frmShf::FormatTime(v.h[6], v.m[6], true) << frmShf::FormatTime(v.h[7], v.m[7], true);
    // A loaded limit of 0 shows empty; the editor's report shows it as typed.
    for (int16_t limit : {v.limitIn, v.limitOut, v.limitCd, v.limitZt})
        c << (fromEditor ? Num(limit) : LimitCell(limit));
    // The raw hours and minutes of a period that is switched off are stored as 0: with use[1]=0
    // and h[2]=9, the cell holds "0".
    for (int t = 0; t < 6; ++t)
        c << Num(frmShf::UsedValue(v.h[t], v.use[t / 2])) << Num(frmShf::UsedValue(v.m[t], v.use[t / 2]));
    for (int t = 6; t < 8; ++t) c << Num(v.h[t]) << Num(v.m[t]);
    for (int16_t u : v.use) c << Num(u);
    for (int16_t o : v.over) c << Num(o);
    c << Num(v.overLimit);
    return c;
}

}  // namespace

frmShf::frmShf(QWidget* parent) : RecordList(ShiftSetup(), parent) {
    setObjectName(QStringLiteral("frmShf"));
    lblCount->setText(QStringLiteral("0"));
    QAction* preview = mnuEdit->addAction(QStringLiteral("预览(&V)"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    ui::Connect(preview, &QAction::triggered, this, [this] { mnuPreview_Click(); });
}

void frmShf::showEvent(QShowEvent* e) try {
    RecordList::showEvent(e);
    // The widths are zeroed once, after RecordList::showEvent has run; hidden_ keeps later shows
    // from redoing it.
    if (!hidden_) {
        hidden_ = true;
        // The raw values only carry data.
        for (int c = kFirstHidden; c < kCols; ++c) msfGrid->SetColWidth(c, 0);
    }
} catch (...) {
    ui::TellUnhandled();
}

void frmShf::mnuPreview_Click() {
    PrintList(false);
}

QString frmShf::FormatTime(int16_t hour, int16_t minute, bool used) {
    // An unused time, or exactly 00:00, gives an empty cell. Otherwise both parts are zero-padded,
    // so hour 32 and minute 5 give "32:05".
    if (!used || (hour == 0 && minute == 0)) return QString();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QStringList frmShf::RowValues(clsShift& s) {
    // The h and m arrays follow the order that Cells indexes: in1, out1, in2, out2, in3, out3,
    // overtime start, overtime end.
    ShiftValues v{s.FName(),
                  s.FType(),
                  {s.FUse1(), s.FUse2(), s.FUse3(), s.FUse4()},
                  s.FLimitIn(),
                  s.FLimitOut(),
                  s.FLimitCD(),
                  s.FLimitZT(),
                  {s.FIn1_H(), s.FOut1_H(), s.FIn2_H(), s.FOut2_H(), s.FIn3_H(), s.FOut3_H(), s.FZLIn_H(),
                   s.FZLOut_H()},
                  {s.FIn1_M(), s.FOut1_M(), s.FIn2_M(), s.FOut2_M(), s.FIn3_M(), s.FOut3_M(), s.FZLIn_M(),
                   s.FZLOut_M()},
                  {s.FIsOver1(), s.FIsOver2(), s.FIsOver3(), s.FIsOver4()},
                  s.FOverLimit()};
    return Cells(v, false);
}

void frmShf::SetKey(clsShift& s, int row) {
    s.FKey(RowKey(row));
}

void frmShf::HandOverRow(frmShfE& e, int row) {
    // The editor reads the rest of the row itself.
    e.mIN_NAME = RowKey(row);
}

void frmShf::eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) {
    // A report shorter than frmShfE's 31 values leaves the grid as it was.
    if (values.size() < 31) return;
    // Each value is read with toInt and narrowed to int16_t, the type ShiftValues holds.
    auto n = [&](int i) { return static_cast<int16_t>(values[i].toInt()); };
    // values: name, type, Use1..4, LimitIn, LimitOut, LimitCd, LimitZt, In1_H .. ZLOut_M, IsOver1..4,
    // OverLimit
    ShiftValues v{};
    v.name = values[0].toString();
    v.type = values[1].toString();
    for (int g = 0; g < 4; ++g) v.use[g] = n(2 + g);
    v.limitIn = n(6);
    v.limitOut = n(7);
    v.limitCd = n(8);
    v.limitZt = n(9);
    // Hours and minutes alternate from index 10, so t=7 (overtime end) reads its hour from index
    // 24 and its minute from index 25.
    for (int t = 0; t < 8; ++t) {
        v.h[t] = n(10 + 2 * t);
        v.m[t] = n(11 + 2 * t);
    }
    for (int g = 0; g < 4; ++g) v.over[g] = n(26 + g);
    v.overLimit = n(30);
    QVariantList cells;
    // Cells runs with fromEditor true, and the 39 strings are handed to the base as the row's
    // values.
    for (const QString& c : Cells(v, true)) cells << c;
    RecordList::eFRMEDIT_EForEdit(IsEdit, cells);
}
