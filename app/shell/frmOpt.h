#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class frmOpt;
}

// The company profile dialog. Constructing it loads the profile from the settings store into the globals
// (gCompanyName, gCompanyAddress, gWorkHours) and its fields, so start-up creates and deletes it unseen.
class frmOpt : public QDialog {
    Q_OBJECT
public:
    explicit frmOpt(QWidget* parent = nullptr);
    ~frmOpt() override;

    // Reads the seven values (application PELKAM, section Setting) with their defaults.
    void GetRegister();
    // Writes the seven values from the globals and the fields, all or none; false when the store refused.
    bool SaveRegister();

    // The values that live in the dialog only.
    QString OwnPhone;
    QString OwnFax;
    QString OwnPost;
    QString OwnOwner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // False, with a message, when the work hours are no number above 0 and at most 24 or the store cannot
    // be written: nothing is stored and the globals stay as they were.
    bool Apply();
    void SelectTab(int index);
    std::unique_ptr<Ui::frmOpt> ui;
};
