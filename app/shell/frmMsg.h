#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "shell/DbOperation.h"

class QLabel;

namespace Ui {
class frmMsg;
}

// The wait window of long operations. One instance for the process: callers set ShowCancel, Load() it,
// write its lines, show it, poll IsCancel between units of work, and Unload() it at the end (WaitScreen
// below does all of this for one operation). It is application-modal: while it shows, only its Cancel
// button takes input, so nothing else can be started while the operation yields to window events.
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
    // Shows or hides the Cancel button as ShowCancel says, in the window height of that design.
    friend class WaitScreen;
    void ApplyCancelButton();
    std::unique_ptr<Ui::frmMsg> ui;
};

// One operation's wait window, for as long as the object lives: the hourglass, frmMsg shown with the
// operation's first line and Cancel button, and the database marked as held (DbOperation). An operation
// started inside another one (a search during a run) joins the window that is showing: its texts apply
// while it runs and the enclosing operation's come back afterwards; only the operation that opened the
// window unloads it. The window is on the screen, painted, before the constructor returns; while it shows,
// long work on this thread keeps it painted through ui::KeepPainted (the database's statements call it
// themselves), and the user's keys and clicks on other windows are dropped.
class WaitScreen {
public:
    // staticText empty: the designed first line ("系统正在计算考勤，请耐心等待...").
    explicit WaitScreen(bool showCancel, const QString& staticText = QString());
    ~WaitScreen();
    WaitScreen(const WaitScreen&) = delete;
    WaitScreen& operator=(const WaitScreen&) = delete;

    // The second line, repainted at once.
    void SetMessage(const QString& text);
    // The first line, repainted at once.
    void SetStaticText(const QString& text);
    bool IsCancel() const;

private:
    DbOperation held_;
    bool opened_ = false;
    QString outerStatic_, outerMsg_;
    bool outerCancel_ = false;
};
