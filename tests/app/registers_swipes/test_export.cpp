// The swipe lists' workbook exports: header and rows, the hidden and captionless columns left out.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "SwipeTest.h"
#include "XlsxReader.h"
#include "registers/frmLost.h"
#include "registers/frmShua.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class SwipeExport : public SwipeTest {
protected:
    // The list's workbook button, and the file name given in the save dialog.
    static void Export(QWidget& list, const QString& path) {
        testsupport::ModalDriver user([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        testsupport::PressToolButton(&list, "BTN_EXCEL");
        ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    }
};

TEST_F(SwipeExport, RejectedSwipesGoToAWorkbookWithTheirHeader) {
    Db().Execute(
        "insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door) values"
        "('2026-03-09 10:00','卡号不正常','ZZ''1','2026-03-08','08:01','2','二号门')");
    frmLost list;
    list.show();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");

    const QString path = folder.Path("异常.xlsx");
    ASSERT_NO_FATAL_FAILURE(Export(list, path));

    QString error;
    const xlsxtest::Sheet sheet = xlsxtest::ReadXlsx(path, &error);
    ASSERT_EQ(sheet.size(), 2u) << error.toStdString();
    QStringList header, row;
    for (const auto& c : sheet[0]) header << c.value.trimmed();
    for (const auto& c : sheet[1]) row << c.value;
    EXPECT_EQ(header.mid(0, 5), (QStringList{"提取时间", "错误原因", "卡号", "刷卡日期", "刷卡时间"}));
    EXPECT_EQ(row.mid(0, 5), (QStringList{"2026-03-09 10:00", "卡号不正常", "ZZ'1", "2026-03-08", "08:01"}));
    // The id column (the twelfth) is hidden and stays out of the workbook.
    EXPECT_TRUE(sheet[0].size() < 12 || sheet[0][11].empty);
    EXPECT_TRUE(sheet[1].size() < 12 || sheet[1][11].empty);
}

// The accepted-swipe list has a captionless filler column and a hidden id column between and after its
// shown ones: the sheet holds the shown columns side by side, in the grid's order.
TEST_F(SwipeExport, AcceptedSwipesFillTheSheetWithoutEmptyColumns) {
    AddTrans("2026-03-08", "08:01", "E01");
    AddTrans("2026-03-08", "17:30", "E02", "二号门");
    frmShua list;
    list.show();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    QStringList shownHeader;
    std::vector<int> shownCols;
    for (int c = 0; c < g->Cols(); ++c)
        if (g->ColWidth(c) > 0 && !g->TextMatrix(0, c).trimmed().isEmpty()) {
            shownHeader << g->TextMatrix(0, c).trimmed();
            shownCols.push_back(c);
        }
    ASSERT_GE(shownCols.size(), 5u);
    // The fixture must have what the export leaves out, or the test shows nothing.
    ASSERT_LT(static_cast<int>(shownCols.size()), g->Cols());

    const QString path = folder.Path("刷卡.xlsx");
    ASSERT_NO_FATAL_FAILURE(Export(list, path));

    QString error;
    const std::vector<QStringList> sheet = xlsxtest::Texts(xlsxtest::ReadXlsx(path, &error));
    ASSERT_EQ(sheet.size(), 3u) << error.toStdString();
    EXPECT_EQ(sheet[0], shownHeader);
    for (int r = 1; r <= 2; ++r) {
        QStringList want;
        for (int c : shownCols) want << g->TextMatrix(r, c);
        EXPECT_EQ(sheet[r], want) << r;
    }
    EXPECT_TRUE(sheet[1].contains("08:01"));
    EXPECT_TRUE(sheet[2].contains("二号门"));
}

}  // namespace
