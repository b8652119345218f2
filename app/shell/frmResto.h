#pragma once

#include <QDialog>
#include <memory>

class QFileDialog;

namespace Ui {
class frmResto;
}

// The restore dialog: puts a backup file the user chooses in place of the database, with the program's
// own connection closed meanwhile and reopened afterwards.
class frmResto : public QDialog {
    Q_OBJECT
public:
    explicit frmResto(QWidget* parent = nullptr);
    ~frmResto() override;

    // The file-open dialog of the "…" button.
    QFileDialog* cdgFile() const { return cdgFile_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1Click();
    void cmdOKClick();
    bool DoRestore();

    std::unique_ptr<Ui::frmResto> ui;
    QFileDialog* cdgFile_ = nullptr;
};
