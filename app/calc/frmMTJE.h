#pragma once

#include <QHash>

#include <QDialog>
#include <QMetaType>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "core/clsRecord.h"
#include "reference/StoredRecord.h"

class QLineEdit;
class CalcFormKeys;

namespace Ui {
class frmMTJE;
}

// The values of a saved monthly row, in the order of the list's columns 5 to 23.
struct MTJEditValues {
    int64_t ID = 0;
    std::array<int16_t, 9> Days{};  // WK, YC, GX, XJ, CC, KG, BJ, SJ, QT
    std::array<float, 5> Hours{};   // WK, QJ, JBP, JBX, JB
    int32_t CD_Num = 0, CD_Minute = 0, ZT_Num = 0, ZT_Minute = 0;
    QString Note;
};
Q_DECLARE_METATYPE(MTJEditValues)

// Corrects one employee's monthly statistics by hand. The list fills the public members and shows the
// editor beside itself; each successful save is reported through EForEdit. It never adds or deletes a row.
class frmMTJE : public QDialog {
    Q_OBJECT
public:
    explicit frmMTJE(QWidget* parent = nullptr);
    ~frmMTJE() override;

    bool IsRaiseEvent = false;
    QString Dept, EmpID, EmpName, TJYear, TJMonth;
    // As stored: another program may have stored part of a day (2.5), which the editor keeps.
    double WK_Days = 0, YC_Days = 0, GX_Days = 0, XJ_Days = 0, CC_Days = 0, KG_Days = 0, BJ_Days = 0,
           SJ_Days = 0, QT_Days = 0;
    float WK_Hours = 0, QJ_Hours = 0, JBP_Hours = 0, JBX_Hours = 0, JB_Hours = 0;
    int32_t CD_Num = 0, CD_Minute = 0, ZT_Num = 0, ZT_Minute = 0;
    QString Note;
    int64_t ID = 0;

    // Fills the boxes from the members; runs once when the editor is first shown.
    void Form_Load();
    // Before the show: reads the stored record of ID into the members, so the editor shows what is stored
    // rather than the list's copy, and a save writes only while the record stands as read. False when it
    // is gone or cannot be read (the user was told): the editor is not to be shown.
    bool ReadStored();
    void cmdSaveClose_Click();
    void cmdClose_Click();

signals:
    void EForEdit(const MTJEditValues& values);

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool SaveRecord();
    // Every number box the user changed holds a number it takes, and the day counts together fit the
    // month; else told, and false.
    bool DaysFit();
    // A write refused because the record changed or went since it was read: told, and read again when
    // the user asks. False for any other result.
    bool Refused(eDB_RESULT r);
    clsRecord::StoredRow stored_;
    // What the boxes show of the stored row: a save writes back what the user left as opened.
    stored::Shown shown_;
    std::vector<stored::Shown::Field> ShownFields();
    void MarkDirty();
    void RecalcOtherDays();
    void RecalcOvertime();
    std::array<QLineEdit*, 9> DayBoxes() const;
    std::array<QLineEdit*, 5> HourBoxes() const;
    std::array<QLineEdit*, 4> LateBoxes() const;
    // The boxes a user fills with a number: the days but the other days, the hours but the overtime total,
    // the late and early-leave sums.
    std::array<QLineEdit*, 16> NumberBoxes() const;

    std::unique_ptr<Ui::frmMTJE> ui;
    CalcFormKeys* keys_ = nullptr;
    bool dirty_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    int16_t monthDays_ = 0;
    QHash<const QLineEdit*, QString> shownNumbers_;  // what each number box showed of the stored row
    QHash<const QLineEdit*, QString> captions_;      // a number box's caption
    QHash<const QLineEdit*, int> mostInBox_;         // the largest number a number box takes
};
