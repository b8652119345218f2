// Printing and preview of the three swipe lists, each under its own report layout.
#include <QAction>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include "SwipeTest.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShua.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class SwipePrint : public SwipeTest {
protected:
    void SetUp() override {
        SwipeTest::SetUp();
        pdf = folder.Path("list.pdf");
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
    }
    void TearDown() override {
        olvaster::SetPrinterOpener({});
        SwipeTest::TearDown();
    }
    QString PdfText() {
        QProcess text;
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        if (!text.waitForFinished(30000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // Runs `trigger`, expecting the report window, which is closed with its own button.
    bool Previews(const std::function<void()>& trigger) {
        bool shown = false;
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* window = qobject_cast<frmPrint*>(w);
            ASSERT_NE(window, nullptr) << w->metaObject()->className();
            shown = true;
            requireChild<QToolButton>(window, "cmdReturn")->click();
        });
        trigger();
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
        return shown;
    }
    QStringList Layouts() { return Rows("select F_Key from T_Prn order by F_ModeID"); }

    QString pdf;
    int printJobs = 0;
};

TEST_F(SwipePrint, AcceptedSwipesPrintWithF9UnderTheirLayout) {
    AddTrans("2026-03-01", "08:00", "001", "手工输入");
    frmShua list;
    list.show();
    boxes.Answer(ui::vbYes);
    list.DoRefresh();
    QTest::keyClick(requireChild<grid::FlexGrid>(&list, "msfGrid"), Qt::Key_F9);
    ASSERT_EQ(printJobs, 1);
    const QString text = PdfText();
    EXPECT_TRUE(text.contains("2026-03-01")) << text.toStdString();
    EXPECT_TRUE(text.contains("手工输入"));
    EXPECT_TRUE(Previews([&] { requireChild<QAction>(&list, "mnuPreview")->trigger(); }));
    EXPECT_EQ(Layouts(), QStringList{"G_SHUA"});
}

TEST_F(SwipePrint, RejectedSwipesAndTheLogPreviewWithF9UnderTheirOwnLayouts) {
    frmLost lost;
    lost.show();
    EXPECT_TRUE(
        Previews([&] { QTest::keyClick(requireChild<grid::FlexGrid>(&lost, "msfGrid"), Qt::Key_F9); }));
    frmLog log;
    log.show();
    EXPECT_TRUE(
        Previews([&] { QTest::keyClick(requireChild<grid::FlexGrid>(&log, "msfGrid"), Qt::Key_F9); }));
    requireChild<QAction>(&log, "BTN_PRINT")->trigger();
    EXPECT_EQ(printJobs, 1);
    EXPECT_EQ(Layouts(), (QStringList{"G_TRANSLOST", "G_LOG"}));
    EXPECT_EQ(boxes.Count(), 0);
}

}  // namespace
