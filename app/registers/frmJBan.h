#pragma once

#include <QString>

#include "registers/RegisterList.h"

// The register of overtime records. Records are added for one employee or for a whole department, and
// modified, through frmJBanE.
class frmJBan : public RegisterList {
    Q_OBJECT
public:
    explicit frmJBan(QWidget* parent = nullptr);
    ~frmJBan() override;

    void OpenDeptEditor();

protected:
    QString ListCaption() const override;
    QString HeaderFormat() const override;
    int Columns() const override { return 12; }
    eQUERY_KIND Kind() const override { return QK_JB; }
    QString ReportKey() const override { return QStringLiteral("G_JB"); }
    eDB_RESULT DeleteRecord(int64_t id, const Shown& shown, QString& err) override;
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_EmpID", 0},  {"F_DateFr", 2},  {"F_TimeFr", 3}, {"F_DateTo", 5},
                {"F_TimeTo", 6}, {"F_JBHours", 7}, {"F_Reason", 8}, {"F_Ratify", 9}};
    }
    void ShowEditor(bool modify, int row) override;
    void OwnButton(const QString& key) override;

private:
    void RunEditor(class frmJBanE& editor);
};
