#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmMBet;
}

// The repair-and-compact dialog: rebuilds the database compactly in the scratch file tmpKAO.mdb (in the
// repair's own folder in Data/) and puts it in place of the database, with the program's own connection
// closed meanwhile.
class frmMBet : public QDialog {
    Q_OBJECT
public:
    explicit frmMBet(QWidget* parent = nullptr);
    ~frmMBet() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOKClick();
    bool DoRepair();

    std::unique_ptr<Ui::frmMBet> ui;
};
