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
class frmKQE;
}

// The values of a saved daily record, exactly as written, in the order the list rewrites its row.
struct KQEditValues {
    int64_t ID = 0;
    QString KQType;
    int16_t IsWQ = 0;
    int16_t CDNum = 0, CDMinute = 0, ZTNum = 0, ZTMinute = 0;
    float SBSJ = 0, JBHours = 0, QJSJ = 0;
    QString Note;
    std::array<QString, 8> Times;  // In1, Out1, In2, Out2, In3, Out3, ZLIn, ZLOut
};
Q_DECLARE_METATYPE(KQEditValues)

// Corrects one daily attendance record. The list fills the public members and shows the editor beside
// itself; each successful save is reported through EForEdit. It never adds a record.
class frmKQE : public QDialog {
    Q_OBJECT
public:
    explicit frmKQE(QWidget* parent = nullptr);
    ~frmKQE() override;

    bool IsRaiseEvent = false;
    QString Dept, EmpID, EmpName, Shift, KQDate, KQType;
    QString In1, Out1, In2, Out2, In3, Out3, ZLIn, ZLOut;
    int16_t IsWQ = 0;
    float SBSJ = 0, JBHours = 0, QJSJ = 0;
    int16_t CDNum = 0, CDMinute = 0, ZTNum = 0, ZTMinute = 0;
    QString Note;
    int64_t ID = 0;

    // Fills the controls from the members; runs once when the editor is first shown.
    void Form_Load();
    // Before the show: reads the stored record of ID into the members, so the editor shows what is stored
    // rather than the list's copy, and a save writes only while the record stands as read. False when it
    // is gone or cannot be read (the user was told): the editor is not to be shown.
    bool ReadStored();
    void cmdSaveClose_Click();
    void cmdClose_Click();

signals:
    void EForEdit(const KQEditValues& values);

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool SaveRecord();
    // A write refused because the record changed or went since it was read: told, and read again when
    // the user asks. False for any other result.
    bool Refused(eDB_RESULT r);
    clsRecord::StoredRow stored_;
    // What the boxes show of the stored row: a save writes back what the user left as opened.
    stored::Shown shown_;
    QHash<const QLineEdit*, QString> shownNumbers_;  // what each count and hour box showed of the stored row
    QHash<const QLineEdit*, QString> outOfRange_;    // a count or hour box's words for a number beyond it
    std::vector<stored::Shown::Field> ShownFields();
    void MarkDirty();
    QLineEdit* Time(int i) const;
    void StepTime(int i, int delta);

    std::unique_ptr<Ui::frmKQE> ui;
    CalcFormKeys* keys_ = nullptr;
    bool dirty_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    QString types_[7];
};
