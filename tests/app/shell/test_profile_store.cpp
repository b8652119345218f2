/*
 * Checks that pressing OK on frmOpt, when the settings store cannot be written, changes nothing.
 * The test seeds the store through registry::SaveSettings and caps the process's file size at the
 * store's current size. It then clicks OK and expects one message box naming the settings file,
 * the dialog still open, the file's bytes unchanged, and both the globals and the stored setting
 * still holding the old values.
 */
#include <signal.h>
#include <sys/resource.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "ShellTest.h"
#include "registry/Registry.h"
#include "shell/frmOpt.h"
#include "shell/modPublic.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class ProfileStore : public ShellTest {};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// OK on a company profile the settings store cannot take whole (a file-size limit, as a nearly full disk
// gives): the user is told, the dialog stays, the store and the globals are as they were.
TEST_F(ProfileStore, OkThatCannotStoreTheProfileTellsAndChangesNothing) {
    ASSERT_TRUE(
        registry::SaveSettings("PELKAM", "Setting", {{"OwnName", "远大公司"}, {"OwnWorkHours", "8"}}));
    // This is the user-scope settings file for the same names the seeding call used; its bytes are
    // compared before and after the click.
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    const QByteArray before = ReadAll(file);
    frmOpt f;
    f.show();
    ASSERT_EQ(gCompanyName, QStringLiteral("远大公司"));
    requireChild<QLineEdit>(&f, "txtOwn_0")->setText(QStringLiteral("华东考勤设备有限公司"));
    requireChild<QLineEdit>(&f, "txtOwn_6")->setText("7.5");

    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit saved = limit;
    // Capping the size at the file's current length means the longer company name cannot be
    // stored.
    limit.rlim_cur = static_cast<rlim_t>(before.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QTest::mouseClick(requireChild<QPushButton>(&f, "cmdOK"), Qt::LeftButton);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral("公司资料没有保存：设置文件%1无法写入（文件超过了系统允许的大小），设置未保存。")
                  .arg(file));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(gCompanyName, QStringLiteral("远大公司"));
    EXPECT_EQ(gWorkHours, 8.0f);
    EXPECT_EQ(registry::GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
}
