/*
 * Checks the shell globals in their reset state, how the daily work hours move from the start-up
 * default to the stored profile value, and that the program folder and configuration file resolve
 * inside the test's temporary folder.
 */
#include "ShellTest.h"
#include "registry/Registry.h"
#include "shell/frmOpt.h"

using Globals = ShellTest;

TEST_F(Globals, StartingValuesBeforeStartUp) {
    EXPECT_EQ(gConn, nullptr);
    EXPECT_TRUE(gConnString.isEmpty());
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_TRUE(gDBPassword.isEmpty());
    EXPECT_TRUE(gUserName.isEmpty());
    EXPECT_EQ(gUserRight, 0);
    EXPECT_TRUE(gRestName.isEmpty());
    EXPECT_EQ(gWorkHours, 0.0f);
    EXPECT_TRUE(gCompanyName.isEmpty());
    EXPECT_TRUE(gCompanyAddress.isEmpty());
    EXPECT_TRUE(gDoubleCrLf.isEmpty());
    EXPECT_EQ(gMonthDays, 0);
    EXPECT_EQ(gShowAdminUser, 0);
    EXPECT_EQ(gPortCom, 0);
    EXPECT_EQ(gBaudRateIndex, 0);
    EXPECT_TRUE(gDeptList.empty());
    EXPECT_TRUE(gRostCodeList.empty());
}

// Start-up sets 8 hours, then the company profile replaces it with the stored value.
TEST_F(Globals, WorkHoursAreEightUntilTheProfileReplacesThem) {
    // The stored 7.5 does not reach the global until a frmOpt is constructed.
    gWorkHours = 8;
    registry::SaveSetting("PELKAM", "Setting", "OwnWorkHours", "7.5");
    EXPECT_EQ(gWorkHours, 8.0f);
    delete new frmOpt();  // loaded and unloaded unseen, as start-up does
    EXPECT_EQ(gWorkHours, 7.5f);
}

TEST_F(Globals, ProgramFolderAndConfigurationFile) {
    // SetUp points the program path at the temporary folder, and the INI path follows it.
    EXPECT_EQ(AppPath(), folder.Root());
    EXPECT_EQ(IniFilePath(), folder.IniPath());
}
