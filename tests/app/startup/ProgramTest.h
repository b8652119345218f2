#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "shell/modMain.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/SettingsStore.h"
#include "support/TestFolder.h"

class frmMain;

// Stands in for the windows of other folders: records the members the main window sets.
class StubWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool IsEditMode MEMBER IsEditMode)
    Q_PROPERTY(int TableIndex MEMBER TableIndex)
    Q_PROPERTY(int LeaveKind MEMBER LeaveKind)
public:
    explicit StubWindow(const QString& name, QWidget* parent) : QDialog(parent) { setObjectName(name); }
    bool IsEditMode = false;
    int TableIndex = 0;
    int LeaveKind = 0;
};

// Every window the main window opens that this folder does not build.
QStringList StubbedWindows();
void RegisterStubWindows();

// A program folder with a fresh keyed database and configuration file, every global at its starting value,
// the settings store and the message boxes redirected, and the end of the program recorded instead of done.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a login account with a fast password hash.
    void AddUser(const QString& userId, const QString& password, uint32_t mask, const QString& name = {},
                 int16_t id = 0);
    // The stored columns of one account.
    QString StoredPwd(const QString& userId);
    QString StoredRight(const QString& userId);
    bool UserExists(const QString& userId);
    void WriteIni(const QByteArray& text);

    // Picks the user in the login dialog, types the password and presses the login button; when the dialog
    // stays open (a refused login), presses Cancel.
    static testsupport::ModalDriver::Action LoginAs(const QString& userId, const QString& password,
                                                    QString* titleSeen = nullptr);
    // Runs the real start-up; returns when the main window shows or the program has ended. loginAction
    // handles the login dialog; without one, a login dialog that appears fails the test.
    void Start(testsupport::ModalDriver::Action loginAction = {});

    frmMain* Main() const;

    testsupport::TempProgramFolder folder;
    testsupport::TempSettingsStore settings;
    testsupport::MsgBoxRecorder boxes;
    int ended = 0;
    bool loginShown = false;

private:
    EndHandler previous_;
    QString cwd_;
};
