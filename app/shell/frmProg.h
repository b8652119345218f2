#pragma once

#include <QDialog>
#include <memory>

#include "shell/DbOperation.h"

class QLabel;
class QProgressBar;

namespace Ui {
class frmProg;
}

// The progress window of the swipe collection: shown not modal, its text line and bar set by the caller.
// While it is loaded the collection holds the database. The collection window keeps the other windows
// from the user meanwhile, so that its own Cancel still works.
class frmProg : public QDialog {
    Q_OBJECT
public:
    // owner, when the window is made: the window it belongs to and stays above.
    static frmProg* Load(QWidget* owner = nullptr);
    static bool IsLoaded();
    static void Unload();

    QLabel* Label1() const;
    QProgressBar* ProgressBar1() const;
    // The bar's range and position as the callers give them (single-precision numbers).
    void SetMin(float v);
    void SetMax(float v);
    void SetValue(float v);

    ~frmProg() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

private:
    explicit frmProg(QWidget* parent = nullptr);
    std::unique_ptr<Ui::frmProg> ui;
    DbOperation held_;
};
