#include <unistd.h>

#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include "TermTest.h"
#include "grid/FlexGrid.h"
#include "ini/Ini.h"
#include "support/SettingsLock.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"

namespace {

using testsupport::requireChild;

using testsupport::FileBytes;

class LinkSettings : public TermTest {};

// The connection test finds the terminal at another speed while another workstation is saving the settings
// file: the register row keeps what was found, the user is told the settings file did not, and the file is
// as it was.
TEST_F(LinkSettings, WhatTheConnectionTestFoundButTheFileCouldNotKeepIsTold) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    PutTerminal(1, 3, 2);  // on COM1 at 38400, registered at 9600
    const QString iniPath = IniFilePath();
    const QByteArray before = FileBytes(iniPath);
    testsupport::SettingsLockHeld held(iniPath, std::chrono::milliseconds(200));
    ASSERT_TRUE(held.Held());

    frmKQJ list;
    list.resize(900, 520);
    list.show();
    QTest::mouseClick(requireChild<QToolButton>(&list, QStringLiteral("BTN_TEST_CONN")), Qt::LeftButton);
    held.Release();

    ASSERT_EQ(boxes.Count(), 1) << Prompts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral(
                  "已找到考勤机的通讯端口和速率，但设置文件%1正被其他工作站保存，设置未保存，请稍后再试。")
                  .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(Rows(QStringLiteral("select F_Comm,F_CommSpeed from T_KQJ where F_Address='3'")),
              QStringList{"0|2"});
    EXPECT_EQ(FileBytes(iniPath), before);
    EXPECT_EQ(gBaudRateIndex, 2);
}

}  // namespace
