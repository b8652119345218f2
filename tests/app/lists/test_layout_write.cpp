#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "ListTest.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "reference/frmHol.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    const QByteArray before = ReadAll(iniPath);
    const int held = ::open(QFile::encodeName(iniPath + ".lock").constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
    const auto wait = ini::SetLockWait(std::chrono::milliseconds(200));
    requireChild<QAction>(list.get(), "BTN_PRINT")->trigger();
    ini::SetLockWait(wait);
    ::close(held);

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置文件%1正被其他工作站保存，设置未保存，请稍后再试。\n\n"
                                                  "本次打印使用基本格式。")
                                       .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(printJobs, 1);
    EXPECT_EQ(ReadAll(iniPath), before);

    boxes.Clear();
    requireChild<QAction>(list.get(), "BTN_PRINT")->trigger();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(printJobs, 2);
    EXPECT_TRUE(ini::HasSection(iniPath, "Common1"));
    EXPECT_TRUE(ini::HasSection(iniPath, "Table1"));
    EXPECT_TRUE(ReadAll(iniPath).startsWith(before));
}
