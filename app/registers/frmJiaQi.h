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
    eDB_RESULT DeleteRecord(int64_t id, const Shown& shown, QString& err) override;
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_EmpID", 0},  {"F_DateFr", 2}, {"F_TimeFr", 3}, {"F_DateTo", 4},
                {"F_TimeTo", 5}, {"F_Hour", 6},   {"F_Reason", 7}, {"F_Ratify", 8}};
    }
    void ShowEditor(bool modify, int row) override;

private:
    int32_t LeaveKind = QK_BJ;
};
