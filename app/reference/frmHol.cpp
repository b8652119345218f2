/*
 * Shows the holidays in a list form set up by HolidaySetup, one grid row per clsHoliday holding
 * its number, name and two dates. Each row's first cell is read back as its number, both to key a
 * record and to hand to the editor with the trimmed name and dates.
 */
#include "reference/frmHol.h"

#include <exception>

#include "vbrt/Vb.h"

namespace {

ListForm::Setup HolidaySetup() {
    ListForm::Setup s;
    s.captionId = 200;
    s.formatId = 201;
    s.cols = 5;
    s.reportKey = QStringLiteral("G_HOLIDAY");
    s.keyField = QStringLiteral("F_ID");
    s.keys = ListForm::KeyAdd | ListForm::KeyPrint | ListForm::KeyEdit | ListForm::KeyDelete;
    // Holidays have no search; the other buttons act as in every list.
    s.buttons = {QStringLiteral("BTN_ADD"),     QStringLiteral("BTN_EDIT"),  QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_REFRESH"), QStringLiteral("BTN_PRINT"), QStringLiteral("BTN_PREVIEW"),
                 QStringLiteral("BTN_EXCEL"),   QStringLiteral("BTN_CLOSE")};
    return s;
}

// The whole number of an id cell; 0 for a cell that holds none in range.
int16_t IdOfCell(const QString& text) {
    try {
        // For example, " 12 " is trimmed to "12" and gives 12; a conversion that throws gives 0
        // instead.
        return vb::CInt(vb::Val(vb::Trim(text)));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

frmHol::frmHol(QWidget* parent) : RecordList(HolidaySetup(), parent) {
    setObjectName(QStringLiteral("frmHol"));
}

QStringList frmHol::RowValues(clsHoliday& h) {
    // SetKey, HandOverRow and ShownColumns read these cells back by index, so this order must
    // stay.
    return {QString::number(h.FID()), h.FName(), h.FDateFr(), h.FDateTo()};
}

void frmHol::SetKey(clsHoliday& h, int row) {
    h.FID(IdOfCell(msfGrid->TextMatrix(row, 0)));
}

void frmHol::HandOverRow(frmHolE& e, int row) {
    e.mIN_ID = IdOfCell(msfGrid->TextMatrix(row, 0));
    e.mIN_NAME = vb::Trim(msfGrid->TextMatrix(row, 1));
    e.mIN_DATEFR = vb::Trim(msfGrid->TextMatrix(row, 2));
    e.mIN_DATETO = vb::Trim(msfGrid->TextMatrix(row, 3));
}
