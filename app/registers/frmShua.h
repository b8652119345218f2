#pragma once

#include <memory>

#include "registers/SwipeList.h"

namespace Ui {
class frmShua;
}

// The accepted swipes (T_Trans) in a recordset-bound grid: empty until a refresh or a search, then
// deleted from row by row, exported, printed, previewed; the collection window opens from here.
class frmShua : public SwipeList {
    Q_OBJECT
public:
    explicit frmShua(QWidget* parent = nullptr);
    ~frmShua() override;

    void OpenCollection();

protected:
    Deleter MakeDeleter() override;
    bool OwnButton(const QString& key) override;

private:
    std::unique_ptr<Ui::frmShua> ui;
};
