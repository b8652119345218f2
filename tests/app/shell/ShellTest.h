#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/SettingsStore.h"
#include "support/TestFolder.h"

// Each test: its own program folder and settings store, every global at its starting value, message
// boxes recorded instead of shown.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        SetAppPath(folder.Root());
    }
    void TearDown() override {
        ResetGlobals();
        SetAppPath(QString());
    }

    testsupport::TempProgramFolder folder;
    testsupport::TempSettingsStore store;
    testsupport::MsgBoxRecorder boxes;
};
