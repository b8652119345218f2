#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "ListTest.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmHol.h"
#include "support/SettingsLock.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

using testsupport::FileBytes;

class LayoutWrite : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        conn.Execute(
            "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
            "values(1,'元旦','2024-01-01','2024-01-01')");
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(folder->Path("holidays.pdf"), r);
        });
        list = std::make_unique<frmHol>();
        list->resize(900, 500);
        list->show();
    }
    void TearDown() override {
        list.reset();
        olvaster::SetPrinterOpener({});
        ListTest::TearDown();
    }
    int printJobs = 0;
    std::unique_ptr<frmHol> list;
};

}  // namespace

// The first printout of a list adds its default layout to the settings file; while another workstation
// keeps the file locked that write fails: the user is told, the printout uses the bare layout, and the
// file is as it was. The next printout adds the layout.
TEST_F(LayoutWrite, ADefaultLayoutTheFileCannotTakeIsTold) {
    const QString iniPath = IniFilePath();
    const QByteArray before = FileBytes(iniPath);
    testsupport::SettingsLockHeld held(iniPath, std::chrono::milliseconds(200));
    ASSERT_TRUE(held.Held());
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    held.Release();

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置文件%1正被其他工作站保存，设置未保存，请稍后再试。\n\n"
                                                  "本次打印使用基本格式。")
                                       .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(printJobs, 1);
    EXPECT_EQ(FileBytes(iniPath), before);

    boxes.Clear();
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(printJobs, 2);
    EXPECT_TRUE(ini::HasSection(iniPath, "Common1"));
    EXPECT_TRUE(ini::HasSection(iniPath, "Table1"));
    EXPECT_TRUE(FileBytes(iniPath).startsWith(before));
}
