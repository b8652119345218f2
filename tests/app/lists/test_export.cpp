/*
 * Tests writing a grid to an .xlsx file, both through a list's Excel toolbar button and by calling
 * ExportGridToExcel directly with a grid and a non-native file dialog. The fixture's SaveAs drives
 * the modal save dialog through ModalDriver: it checks the dialog's title, filter and suffix, then
 * types the given name and accepts, or rejects when the name is empty. Each test reads the written
 * workbook back with ReadXlsx and compares cell texts. WaitWatch collects the wait-window texts
 * that were shown, and boxes counts the message boxes.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ListTest.h"
#include "WaitWatch.h"
#include "XlsxReader.h"
#include "reference/frmHol.h"
#include "shell/modExcel.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class Export : public ListTest {
protected:
    // Chooses `name` in the save dialog that `trigger` opens (cancels when name is empty).
    bool SaveAs(const QString& name, const std::function<void()>& trigger) {
        // shown stays false unless the driver's callback ran, so a caller asserting on SaveAs also
        // fails when no dialog opened at all.
        bool shown = false;
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // A failed ASSERT_NE returns from this callback only; shown then stays false, so the
            // caller's ASSERT_TRUE on SaveAs fails too, and the class name says what opened
            // instead.
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), "导出为Excel文件");
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Excel文件 (*.xlsx)"});
            EXPECT_EQ(dialog->defaultSuffix(), "xlsx");
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // The name is typed into the dialog's own file name box, so the dialog itself adds the
            // default suffix when the name has no extension.
            requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        trigger();
        // Whatever the driver reports in Failure() becomes a test failure here instead of being
        // lost.
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
        return shown;
    }
};

}  // namespace

TEST_F(Export, TheListsButtonWritesHeaderAndRowsAsTexts) {
    conn.Execute(
        "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values"
        "(1,'元旦','2024-01-01','2024-01-01'),(2,'国庆节','2024-10-01','2024-10-07')");
    frmHol list;
    list.resize(900, 500);
    list.show();
    // base has no extension; the file is then expected at base + ".xlsx", which relies on the
    // defaultSuffix that SaveAs checked.
    const QString base = folder->Path("假期");  // no extension: the dialog adds it
    WaitWatch wait;
    ASSERT_TRUE(SaveAs(base, [&] { testsupport::PressToolButton(&list, "BTN_EXCEL"); }));
    ASSERT_TRUE(QFile::exists(base + ".xlsx"));
    QString error;
    const auto sheet = xlsxtest::ReadXlsx(base + ".xlsx", &error);
    // Three rows: the header row plus the two holidays inserted above.
    ASSERT_EQ(sheet.size(), 3u) << error.toStdString();
    const auto texts = xlsxtest::Texts(sheet);
    // The header cells hold the captions without the blanks that size the grid's columns.
    EXPECT_EQ(texts[0].mid(0, 4), (QStringList{"编号", "假期名称", "开始日期", "结束日期"}));
    EXPECT_EQ(texts[1].mid(0, 4), (QStringList{"1", "元旦", "2024-01-01", "2024-01-01"}));
    EXPECT_EQ(texts[2].mid(0, 4), (QStringList{"2", "国庆节", "2024-10-01", "2024-10-07"}));
    // Type "s" is the xlsx shared-string cell type, so the id 1 is stored as text and not as a
    // number.
    EXPECT_EQ(sheet[1][0].type, "s");   // the id is written as the text it is
    EXPECT_TRUE(wait.shown.isEmpty());  // reference lists export without the wait window
    EXPECT_EQ(boxes.Count(), 0);
}

// Hidden columns (width 0) and captionless filler columns stay out: the shown columns sit side by side.
TEST_F(Export, HiddenAndCaptionlessColumnsStayOutOfTheSheet) {
    grid::FlexGrid grid;
    // Four columns: column 2 has no caption, and column 0 is given width 0 below, so only columns
    // 1 and 3 are expected in the sheet, e.g. row 2 becomes r2c1, r2c3.
    grid.SetFormatString("^编号|<姓名||<部门");
    grid.SetRows(3);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 4; ++c) grid.SetTextMatrix(r, c, QString("r%1c%2").arg(r).arg(c));
    grid.SetColWidth(0, 0);
    // Column 2 keeps a nonzero width, so it is left out only because it has no caption, not
    // because it is hidden.
    ASSERT_GT(grid.ColWidth(2), 0);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString path = folder->Path("hidden.xlsx");
    WaitWatch wait;
    bool result = false;
    // With both flags set, this call is expected to write the header row and to show the wait
    // window with the text checked next.
    ASSERT_TRUE(SaveAs(path, [&] { result = ExportGridToExcel(&grid, &dialog, true, true); }));
    EXPECT_TRUE(result);
    EXPECT_EQ(wait.shown, QStringList{"正在导出文件,请等待..."});
    EXPECT_FALSE(frmMsg::IsLoaded());
    const auto sheet = xlsxtest::ReadXlsx(path);
    ASSERT_EQ(sheet.size(), 3u);
    for (const auto& row : sheet) {
        ASSERT_EQ(row.size(), 2u);
        // Both kept cells are filled in every row, so no empty cell is left where the hidden
        // column or the filler column was.
        EXPECT_FALSE(row[0].empty);
        EXPECT_FALSE(row[1].empty);
    }
    EXPECT_EQ(xlsxtest::Texts(sheet)[0], (QStringList{"姓名", "部门"}));
    EXPECT_EQ(xlsxtest::Texts(sheet)[2], (QStringList{"r2c1", "r2c3"}));

    // Without the header the rows start at the top; a grid with only its header gives one row.
    const QString plain = folder->Path("plain.xlsx");
    ASSERT_TRUE(SaveAs(plain, [&] { ExportGridToExcel(&grid, &dialog, false, false); }));
    EXPECT_EQ(xlsxtest::Texts(xlsxtest::ReadXlsx(plain))[0], (QStringList{"r1c1", "r1c3"}));
    // One row leaves only the header, so the header-only export yields a single sheet row.
    grid.SetRows(1);
    const QString header = folder->Path("header.xlsx");
    ASSERT_TRUE(SaveAs(header, [&] { ExportGridToExcel(&grid, &dialog, true, false); }));
    EXPECT_EQ(xlsxtest::ReadXlsx(header).size(), 1u);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(Export, CancelWritesNothingAndAFailedSaveIsTold) {
    grid::FlexGrid grid;
    grid.SetFormatString("<姓名");
    grid.SetRows(2);
    grid.SetTextMatrix(1, 0, "张三");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    bool result = true;
    // An empty name makes SaveAs reject the dialog: the export returns false and tells nothing.
    ASSERT_TRUE(SaveAs(QString(), [&] { result = ExportGridToExcel(&grid, &dialog, true, false); }));
    EXPECT_FALSE(result);
    EXPECT_EQ(boxes.Count(), 0);

    // The folder does not exist, so the write fails: no file is left, the wait window is gone, and
    // exactly one exclamation box is shown.
    const QString missing = folder->Path("no/such/folder/x.xlsx");
    ASSERT_TRUE(SaveAs(missing, [&] { result = ExportGridToExcel(&grid, &dialog, true, true); }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(frmMsg::IsLoaded());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("导出文件未成功！\r\n\r\n"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
}

TEST_F(Export, AListWithoutRowsOffersNoExport) {
    frmHol list;
    list.show();
    // Should a dialog open after all, this closes it so the test fails instead of hanging.
    bool opened = false;
    // The single-shot timer still fires inside a nested modal loop and closes the active modal
    // widget after three seconds.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    guard.start(3000);
    // No holidays were inserted, so the list has no data rows and the button is expected to open
    // no dialog and show no box.
    testsupport::PressToolButton(&list, "BTN_EXCEL");
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.Count(), 0);
}
