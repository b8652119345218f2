#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmSplash;
}

// The window shown while the program starts. Its timer runs the start-up proper once, half a second
// after the database has opened.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // Starts Timer1 (500 ms, one shot): the start-up must not run twice while its login dialog is open.
    void StartTimer();

private:
    void Timer1Timer();
    std::unique_ptr<Ui::frmSplash> ui;
    QTimer* Timer1;
};
