#pragma once

#include <memory>

#include "registers/SwipeList.h"

namespace Ui {
class frmLog;
}

// The log of the collection runs (T_Log) in a recordset-bound grid: empty until a refresh or a search,
// then deleted from (the selected rows or every listed row), printed and previewed. It never writes a
// log row, and only a user with the system right deletes from it: the log is the audit trail of the
// collections.
class frmLog : public SwipeList {
    Q_OBJECT
public:
    explicit frmLog(QWidget* parent = nullptr);
    ~frmLog() override;

protected:
    Deleter MakeDeleter() override;
    bool MayDelete() const override;

private:
    std::unique_ptr<Ui::frmLog> ui;
};
