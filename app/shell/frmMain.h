#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QTimer;

namespace Ui {
class frmMain;
}

// The frame of the program: menus, toolbar, status bar and the background picture. Every other window
// opens from here, through the menu table below and the window registry (modForms.h). Closing it ends
// the program.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Places a window on the work area (left 0, top 1100, width 12000, height 7530 twips from the screen's
    // top-left corner).
    void SetAFormSize(QWidget* form);
    void SetStatusText(const QString& key, const QString& text);
    // Shows gCompanyName in the status bar (at load and whenever the company profile is saved).
    void ShowCompanyName();
    // Enables the menu items the logged-in user may use.
    void ApplyUserRight();
    // Enables or disables every item that a right governs (not the rights item, not the free items).
    void EnableAllMenus(bool flag);
    // Opens the leave register for kind 1 sick leave, 2 business trip, 3 vacation, 4 personal leave.
    void OpenLeaveList(int16_t kind);
    // The exit question; true unless the user chose Cancel.
    bool AskExit();

    // Runs a menu item's command as choosing it does: nothing when the item is disabled, unknown, or the
    // logged-in user lacks its right.
    void RunMenuCommand(const QString& menuName);
    // A toolbar button's command: its menu item's, only while that item is enabled.
    void ToolbarClick(const QString& key);
    // Closes the window without the exit question (the program ends).
    void CloseByProgram();

    QAction* MenuItem(const QString& name) const;
    QAction* ToolButton(const QString& key) const;

    // The menu item a toolbar key runs; empty for an unknown key.
    static QString MenuOfButton(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Item;
    static std::vector<Item> MenuTable();
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    void LoadBackground();
    void UpdateActionStates();
    void ReLogin();
    // Closes every other window of the program; false when one of them stays open.
    bool CloseOtherWindows();
    // Before a login: when the file under the connection was replaced by another workstation's restore or
    // repair, closes every other window and opens the database anew. False when the login must not go on.
    bool ReopenReplacedDatabase();
    bool Allowed(const Item& item) const;
    void OpenTarget(const Item& item);
    const Item* Find(const QString& menuName) const;

    std::unique_ptr<Ui::frmMain> ui;
    std::vector<Item> items_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QAction*> buttons_;
    QHash<QString, bool> rightOn_;  // enabled by rights, per item name
    QHash<QString, QLabel*> panels_;
    QTimer* clock_ = nullptr;
    bool closingByProgram_ = false;
};

// The main window once start-up has shown it; null before and after.
frmMain* MainWindow();
