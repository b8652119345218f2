#include <gtest/gtest.h>

#include "registry/Registry.h"
#include "support/SettingsStore.h"

using registry::GetSetting;
using registry::SaveSetting;

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempSettingsStore store;
};

TEST_F(RegistryTest, MissingValuesGiveTheDefault) {
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName", "默认"), QStringLiteral("默认"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QString());
}

// Values come back exactly as they were saved, whatever characters they hold.
TEST_F(RegistryTest, ValuesRoundTripAsText) {
    const QString values[] = {"北京市海淀区, 中关村", "a;b=c",       "  blanks  ", "7.5",
                              "\"quoted\"",           "@Variant(x)", "true",       ""};
    int i = 0;
    for (const QString& v : values) {
        const QString key = QStringLiteral("K%1").arg(i++);
        ASSERT_TRUE(SaveSetting("PELKAM", "Setting", key, v));
        EXPECT_EQ(GetSetting("PELKAM", "Setting", key, "missing"), v) << v.toStdString();
    }
}

TEST_F(RegistryTest, ApplicationsAndSectionsAreSeparate) {
    SaveSetting("PELKAM", "Setting", "OwnName", "甲");
    SaveSetting("PELKAM", "Other", "OwnName", "乙");
    SaveSetting("OTHERAPP", "Setting", "OwnName", "丙");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("甲"));
    EXPECT_EQ(GetSetting("PELKAM", "Other", "OwnName"), QStringLiteral("乙"));
    EXPECT_EQ(GetSetting("OTHERAPP", "Setting", "OwnName"), QStringLiteral("丙"));
}

TEST_F(RegistryTest, DeleteSettingRemovesKeyOrSection) {
    SaveSetting("PELKAM", "Setting", "A", "1");
    SaveSetting("PELKAM", "Setting", "B", "2");
    registry::DeleteSetting("PELKAM", "Setting", "A");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "A", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "B"), QStringLiteral("2"));
    registry::DeleteSetting("PELKAM", "Setting");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "B", "gone"), QStringLiteral("gone"));
}
