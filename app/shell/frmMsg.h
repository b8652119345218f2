#pragma once

#include <QDialog>
#include <memory>

class QLabel;

namespace Ui {
class frmMsg;
}

// The wait window of long operations. One instance for the process: callers set ShowCancel, Load() it,
// write its lines, show it (not modal), poll IsCancel between units of work, and Unload() it at the end.
class frmMsg : public QDialog {
    Q_OBJECT
public:
    // Offer the Cancel button at the next showing. It applies to one showing only: Unload() clears it,
    // so a caller that does not ask for Cancel never inherits it from the caller before.
    static bool ShowCancel;

    // The loaded window, loading it first when needed.
    static frmMsg* Load();
    static bool IsLoaded();
    static void Unload();

    // Set by the Cancel button; cleared each time the window loads.
    bool IsCancel = false;

    QLabel* lblStatic() const;
    QLabel* lblMsg() const;

    ~frmMsg() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    explicit frmMsg(QWidget* parent = nullptr);
    void ApplyCancelButton();
    std::unique_ptr<Ui::frmMsg> ui;
};
