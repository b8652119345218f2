// Long work on the daily-record and monthly lists: a block deletion in batches with the wait window, the
// rows another workstation changed or deleted meanwhile, a full disk, and a printout of many pages.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <functional>

#include "CalcFormsTest.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "support/FileSizeLimit.h"
#include "support/ModalDriver.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"
#include "support/WorkClock.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

class LongWork : public ListWindowsTest {
protected:
    // Rows of T_KQ: `count` days of employee 001 from 2001-01-01 on, each with the note "n<i>".
    void ManyDays(int count) {
        conn.ExecuteNative(
            QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                           "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_Note) "
                           "select '001','张三','生产部',date('2001-01-01','+'||i||' days'),'上班','白班',"
                           "'08:00','17:00','n'||i from n")
                .arg(count - 1));
    }
    // Rows of T_MTJ: `count` months of employee 001 from 1900-01 on.
    void ManyMonths(int count) {
        conn.ExecuteNative(
            QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                           "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_Note) "
                           "select 1900+i/12,i%12+1,'001','张三','生产部',20,'n'||i from n")
                .arg(count - 1));
    }
    // A click on a data row's first cell as the user makes it, scrolling the row into view first.
    static void ClickRow(grid::FlexGrid* g, int row, Qt::KeyboardModifiers mods = {}) {
        g->SetTopRow(row);
        QApplication::processEvents();
        const QModelIndex cell = g->model()->index(row - g->FixedRows(), 1);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, g->visualRect(cell).center());
    }
    // Selects the data rows from..to as a click on one and a shift-click on the other.
    static void SelectRows(grid::FlexGrid* g, int from, int to) {
        ClickRow(g, from);
        ClickRow(g, to, Qt::ShiftModifier);
    }
    QString PdfText(const QString& pdf) {
        QProcess text;
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        if (!text.waitForFinished(60000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

// A selected block leaves the database and the list, batch by batch with the wait window showing how far
// it is; a record another workstation changed meanwhile stays and shows as stored, one it deleted leaves
// the list, both told in one message after the work; afterwards no row is selected, so a second 删除 offers
// nothing.
TEST_F(LongWork, ABlockDeletionTakesExactlyTheChosenRowsAndSelectsNothingAfterwards) {
    struct Case {
        const char* what;
        int rows;
        std::function<void(int)> fill;
        std::function<CalcListWindow*()> open;
        QString table;
        int idCol, noteCol;
        int shown;  // the rows the wait window counts
    };
    const Case cases[] = {
        {"daily records over two batches", 26000, [this](int n) { ManyDays(n); },
         [this] { return kq = new frmKQ; }, "T_KQ", 23, 22,
         25998},
        {"monthly rows", 40, [this](int n) { ManyMonths(n); }, [this] { return mtj = new frmMTJ; }, "T_MTJ",
         24, 23, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill(c.rows);
        CalcListWindow* list = c.open();
        list->resize(1000, 600);
        list->show();
        boxes.Answer(ui::vbYes);
        Click(list, "BTN_REFRESH");
        grid::FlexGrid* g = list->Grid();
        const QStringList ids = Column(g, c.idCol);
        ASSERT_EQ(ids.size(), c.rows);
        // Another workstation changes the note of the fourth row from the bottom and deletes the third.
        const QString changed = ids[c.rows - 4], gone = ids[c.rows - 3];
        Exec(QStringLiteral("update %1 set F_Note='B改' where F_ID=%2").arg(c.table, changed));
        Exec(QStringLiteral("delete from %1 where F_ID=%2").arg(c.table, gone));
        // All rows but the first and the last.
        SelectRows(g, 2, c.rows - 1);
        ASSERT_EQ(std::min(g->Row(), g->RowSel()), 2);
        ASSERT_EQ(std::max(g->Row(), g->RowSel()), c.rows - 1);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::WaitPaints wait;
        Click(list, "BTN_DEL");
        // One message for the whole block, naming the rows by employee and day or month.
        auto key = [&](int i) {
            return c.table == "T_KQ" ? "001 " + QDate(2001, 1, 1).addDays(i).toString("yyyy-MM-dd")
                                     : QStringLiteral("001 %1 %2").arg(1900 + i / 12).arg(i % 12 + 1);
        };
        EXPECT_EQ(Prompts(),
                  (QStringList{"数据删除不能恢复，您真的要删除所选的数据吗?",
                               QStringLiteral("已删除 %1 条记录。\r\n\r\n1 条记录已被修改，没有删除：%2。\r\n"
                                              "1 条记录在此之前已被删除：%3。\r\n\r\n"
                                              "被修改的记录现按存储的内容显示，请确认后再删除。")
                                   .arg(c.rows - 4)
                                   .arg(key(c.rows - 4), key(c.rows - 3))}));
        EXPECT_EQ(wait.DeletionProgress(c.shown, c.shown - 2), "");
        EXPECT_FALSE(frmMsg::IsLoaded());
        const QStringList left = {ids[0], changed, ids[c.rows - 1]};
        EXPECT_EQ(Rows(QStringLiteral("select F_ID from %1 order by F_ID").arg(c.table)), left);
        EXPECT_EQ(Column(g, c.idCol), left);
        // The kept row shows its record as stored.
        EXPECT_EQ(g->TextMatrix(2, c.noteCol), "B改");
        EXPECT_EQ(Count(list), "3");
        // Nothing is selected: 删除 and 修改 act on no row.
        EXPECT_LT(std::max(g->Row(), g->RowSel()), g->FixedRows());
        boxes.Clear();
        Click(list, "BTN_DEL");
        QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
        Click(list, "BTN_EDIT");
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Rows(QStringLiteral("select F_ID from %1 order by F_ID").arg(c.table)), left);
        // The user's next choice is taken as made.
        ClickRow(g, 3);
        boxes.Answer(ui::vbYes);
        Click(list, "BTN_DEL");
        EXPECT_EQ(Rows(QStringLiteral("select F_ID from %1 order by F_ID").arg(c.table)),
                  (QStringList{ids[0], changed}));
        EXPECT_EQ(Column(g, c.idCol), (QStringList{ids[0], changed}));
    }
}

// A long refresh, export and deletion say how far they are as they go: from the wait window's first paint
// to the end, its count moves at least every half second of the program's work, through the read of the
// rows, through every stage of writing the workbook, and through every batch of the deletion, not only as a
// batch ends. The work is counted in processor time, which other programs on the machine do not stretch.
TEST_F(LongWork, TheCountsOfALongRefreshExportAndDeletionMoveAtLeastEveryHalfSecond) {
    constexpr int kRows = 60000;
    ManyDays(kRows);
    kq = new frmKQ;
    kq->resize(1000, 600);
    kq->show();
    const auto said = [](const testsupport::WaitPaints& wait) {
        return wait.shown.join(" | ").toStdString();
    };
    const auto standing = [](const testsupport::WaitPaints& wait, qint64 end) {
        return wait.paintedAt.empty() ? end : wait.LongestStanding(wait.paintedAt.front(), end);
    };
    grid::FlexGrid* g = kq->Grid();
    {
        boxes.Answer(ui::vbYes);
        testsupport::WaitPaints wait(testsupport::WorkMs);
        Click(kq, "BTN_REFRESH");
        const qint64 end = wait.Now();
        ASSERT_EQ(g->Rows() - g->FixedRows(), kRows);
        EXPECT_FALSE(wait.shown.filter(QRegularExpression("^已(读取|取出) \\d+ 条记录$")).isEmpty())
            << said(wait);
        EXPECT_LE(standing(wait, end), 500 * testsupport::kWorkScale) << said(wait);
    }
    {
        const QString path = folder->Path("days.xlsx");
        testsupport::ModalDriver user([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            dialog->selectFile(path);
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.Clear();
        testsupport::WaitPaints wait(testsupport::WorkMs);
        Click(kq, "BTN_EXCEL");
        const qint64 end = wait.Now();
        EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_TRUE(QFileInfo::exists(path));
        for (const char* stage :
             {"^已写入 \\d+ / 60000 行$", "^正在生成文件，已写出 \\d+ KB$", "^正在核对文件，已读回 \\d+ KB$"})
            EXPECT_FALSE(wait.shown.filter(QRegularExpression(QString::fromUtf8(stage))).isEmpty())
                << stage << ": " << said(wait);
        EXPECT_LE(standing(wait, end), 500 * testsupport::kWorkScale) << said(wait);
    }
    {
        SelectRows(g, g->FixedRows(), g->Rows() - 1);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::WaitPaints wait(testsupport::WorkMs);
        Click(kq, "BTN_DEL");
        const qint64 end = wait.Now();
        EXPECT_EQ(Rows("select count(*) from T_KQ"), QStringList{"0"});
        EXPECT_EQ(wait.DeletionProgress(kRows, kRows), "");
        EXPECT_LE(standing(wait, end), 500 * testsupport::kWorkScale) << said(wait);
    }
}

// A deletion the disk cannot hold (a file-size limit on the journal) keeps every row, in the database and
// in the list, and says why in the database layer's words.
TEST_F(LongWork, ADeletionOnAFullDiskKeepsTheRowsAndTellsWhyInChinese) {
    ManyDays(300);
    kq = new frmKQ;
    kq->show();
    boxes.Answer(ui::vbYes);
    Click(kq, "BTN_REFRESH");
    grid::FlexGrid* g = kq->Grid();
    const QStringList ids = Column(g, 23);
    g->SetRow(1);
    g->SetRowSel(300);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    ASSERT_TRUE(testsupport::WithFileSizeLimit(2048, [&] { Click(kq, "BTN_DEL"); }));
    ASSERT_EQ(boxes.Count(), 2);
    const QString told = boxes.Last().prompt;
    EXPECT_TRUE(told.startsWith("删除未成功！")) << told.toStdString();
    EXPECT_TRUE(told.contains("文件超过了系统允许的大小")) << told.toStdString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}|\\(-?\\d+\\)"));
    const QString withoutPath = QString(told).remove(QDir::toNativeSeparators(folder->DbPath()));
    EXPECT_FALSE(withoutPath.contains(latin)) << told.toStdString();
    EXPECT_EQ(Rows("select F_ID from T_KQ order by F_ID"), ids);
    EXPECT_EQ(Column(g, 23), ids);
    EXPECT_EQ(Count(kq), "300");
}

// A printout of many pages to PDF shows the page it prints in the wait window, and the file holds every
// row: through the list's print button and through the preview's. The preview itself draws only the page
// it shows, so opening it puts up no wait window.
TEST_F(LongWork, AManyPagePrintoutShowsItsPagesAndThePdfHoldsEveryRow) {
    ManyDays(400);
    kq = new frmKQ;
    kq->show();
    boxes.Answer(ui::vbYes);
    Click(kq, "BTN_REFRESH");
    for (const bool fromPreview : {false, true}) {
        SCOPED_TRACE(fromPreview ? "from the preview" : "from the list");
        const QString pdf = folder->Path(fromPreview ? "preview.pdf" : "days.pdf");
        int jobs = 0;
        olvaster::SetPrinterOpener([&](const olvaster::PrinterRequest& r) {
            ++jobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
        boxes.Clear();
        testsupport::WaitPaints wait;
        QStringList beforePrint;
        QString previewPages;
        if (fromPreview) {
            testsupport::ModalDriver driver([&](QWidget* window) {
                ASSERT_NE(qobject_cast<frmPrint*>(window), nullptr);
                beforePrint = wait.shown;
                previewPages = requireChild<QLineEdit>(window, "txtPages")->text();
                boxes.Answer(ui::vbYes);  // "请准备好打印机，按是开始打印..."
                QTest::mouseClick(requireChild<QToolButton>(window, "cmdPrint"), Qt::LeftButton);
                QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
            });
            Click(kq, "BTN_PREVIEW");
            EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(boxes.Last().prompt.startsWith("请准备好打印机"));
            boxes.Clear();
        } else {
            Click(kq, "BTN_PRINT");
        }
        olvaster::SetPrinterOpener({});
        EXPECT_EQ(jobs, 1);
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : std::string());
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_TRUE(beforePrint.isEmpty()) << beforePrint.join('|').toStdString();
        ASSERT_GE(wait.shown.size(), 2);
        static const QRegularExpression shape(QStringLiteral("^正在打印第 (\\d+) / (\\d+) 页$"));
        const QRegularExpressionMatch first = shape.match(wait.shown.first());
        const QRegularExpressionMatch last = shape.match(wait.shown.last());
        ASSERT_TRUE(first.hasMatch()) << wait.shown.first().toStdString();
        ASSERT_TRUE(last.hasMatch()) << wait.shown.last().toStdString();
        const int pages = last.captured(2).toInt();
        EXPECT_GT(pages, 3);
        EXPECT_EQ(first.captured(1), "1");
        EXPECT_EQ(last.captured(1).toInt(), pages);
        if (fromPreview) {
            EXPECT_EQ(previewPages, QString::number(pages));
        }
        const QString text = PdfText(pdf);
        EXPECT_EQ(text.count(QChar('\f')), pages);
        for (int i = 0; i < 400; ++i) {
            const QRegularExpression note(QStringLiteral("\\bn%1\\b").arg(i));
            ASSERT_TRUE(text.contains(note)) << "n" << i;
        }
    }
}

}  // namespace
}  // namespace calcforms
