#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmBak;
}

// The backup dialog: copies the database to a backup file the user names, with the program's own
// connection closed meanwhile and reopened afterwards.
class frmBak : public QDialog {
    Q_OBJECT
public:
    explicit frmBak(QWidget* parent = nullptr);
    ~frmBak() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdSelClick();
    void cmdOKClick();
    bool DoBackup();

    std::unique_ptr<Ui::frmBak> ui;
};
