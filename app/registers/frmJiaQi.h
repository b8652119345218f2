#pragma once

#include <QString>
#include <cstdint>

#include "registers/RegisterList.h"

// The register of the four leave kinds, one kind at a time (LeaveKind: QK_BJ sick leave, QK_CC business
// trip, QK_XJ vacation, QK_SJ personal leave). Records are added and modified through frmJiaQE.
class frmJiaQi : public RegisterList {
    Q_OBJECT
    Q_PROPERTY(int LeaveKind READ GetLeaveKind WRITE SetLeaveKind)
public:
    explicit frmJiaQi(QWidget* parent = nullptr);
    ~frmJiaQi() override;

    int GetLeaveKind() const { return LeaveKind; }
    // Another kind while the list is open starts the list afresh for that kind, so that rows of one kind are
    // never changed through the class of another.
    void SetLeaveKind(int kind);

protected:
    QString ListCaption() const override;
    QString HeaderFormat() const override;
    int Columns() const override { return 11; }
    eQUERY_KIND Kind() const override { return static_cast<eQUERY_KIND>(LeaveKind); }
    QString ReportKey() const override;
    eDB_RESULT DeleteRecord(int32_t id, QString& err) override;
    void ShowEditor(bool modify, int row) override;

private:
    int32_t LeaveKind = QK_BJ;
};
