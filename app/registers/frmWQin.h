/*
 * Declares the field-work register as a RegisterList subclass whose overrides give the base a
 * 15-column grid of QK_WQ rows, the report key G_WQ, and the stored fields paired with the grid
 * columns that show them. Adding and modifying go through frmWQinE.
 */
#pragma once

#include <QString>

#include "registers/RegisterList.h"

// The register of field-work records; records are added and modified through frmWQinE.
class frmWQin : public RegisterList {
    Q_OBJECT
public:
    explicit frmWQin(QWidget* parent = nullptr);
    ~frmWQin() override;

protected:
    QString ListCaption() const override;
    QString HeaderFormat() const override;
    int Columns() const override { return 15; }
    eQUERY_KIND Kind() const override { return QK_WQ; }
    QString ReportKey() const override { return QStringLiteral("G_WQ"); }
    eDB_RESULT DeleteRecord(int64_t id, const Shown& shown, QString& err) override;
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_EmpID", 0},  {"F_Date", 2},    {"F_TimeFr", 3},
                {"F_TimeTo", 4}, {"F_Reason", 11}, {"F_Ratify", 12}};
    }
    void ShowEditor(bool modify, int row) override;
};
