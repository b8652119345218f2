#include <unistd.h>

#include <QFileInfo>
#include <QTest>

#include "CollectTest.h"
#include "ini/Ini.h"
#include "support/SettingsLock.h"
#include "support/Widgets.h"
#include "terminals/frmSetRate.h"

namespace {


using testsupport::FileBytes;

class PortSettings : public CollectTest {};

// The terminal takes the new speed while another workstation is saving the settings file: the user is told
// that the speed was set but not kept in the file, which stays as it was; this session uses the new speed.
TEST_F(PortSettings, ASpeedTheSettingsFileCannotKeepIsToldNotReportedAsSaved) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 1, 0);
    const std::size_t t = PutTerminal(2, 5, 0);
    const QString iniPath = IniFilePath();
    const QByteArray before = FileBytes(iniPath);

    testsupport::SettingsLockHeld held(iniPath, std::chrono::milliseconds(200));
    ASSERT_TRUE(held.Held());

    const std::unique_ptr<frmSetRate> rate = OpenSetRate(5, QStringLiteral("后门"), 1, 0);
    SetSpeed(*rate, 2);
    held.Release();

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(
        boxes.Last().prompt,
        QStringLiteral("考勤机已改用新的通讯速率和通讯端口，但设置文件%1正被其他工作站保存，设置未保存，"
                       "请稍后再试。")
            .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(Line(2).Terminal(t).speedIndex, 2);
    EXPECT_EQ(FileBytes(iniPath), before);
    EXPECT_EQ(gPortCom, 1);
    EXPECT_EQ(gBaudRateIndex, 2);

    // Once the file is free the same setting is kept and reported as such.
    boxes.Clear();
    EXPECT_EQ(rate->mComSpeed, 2);  // what the list reads back
    SetSpeed(*rate, 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置通讯速率和通讯端口成功"));
    EXPECT_EQ(ini::ReadString(iniPath, kQuelvixSection, "BAUDRATEINDEX"), "1");
    EXPECT_EQ(ini::ReadString(iniPath, kQuelvixSection, "PORTCOM"), "1");
    EXPECT_EQ(ini::ReadString(iniPath, "DATABASE", "PASSWORD"), testsupport::TestDbKey());
}

}  // namespace
