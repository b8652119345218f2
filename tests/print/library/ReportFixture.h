#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "library/PrintGlobals.h"
#include "library/PrintMessage.h"
#include "library/PrinterChoice.h"
#include "library/RecordingSurface.h"
#include "library/TableGrid.h"
#include "support/TestFolder.h"

namespace printtest {

struct Shown {
    QString prompt;
    int buttons;
    QString title;
};

// A report grid: a header row ("姓名", "部门", …) and rows of cells "r<row>c<col>".
inline olvaster::TableGrid MakeGrid(int dataRows, int cols = 3, double width = 1500) {
    olvaster::TableGrid g(dataRows + 1, cols);
    const QStringList headers = {"姓名", "部门", "日期", "上班", "下班"};
    for (int c = 0; c < cols; ++c) {
        g.SetColWidth(c, width);
        g.SetTextMatrix(0, c, headers.value(c, QString("列%1").arg(c)));
        for (int r = 1; r <= dataRows; ++r) g.SetTextMatrix(r, c, QString("r%1c%2").arg(r).arg(c));
    }
    return g;
}

// Each test: its own settings file, recorded messages answered with `answer`, and printing that goes
// to recording printers kept in `printers`.
struct ReportTest : ::testing::Test {
    testsupport::TempProgramFolder folder;
    QString ini = folder.IniPath();
    std::vector<Shown> messages;
    int answer = olvaster::vbYes;
    // What each print job recorded (kept after the job's window and printer are gone).
    std::vector<std::shared_ptr<olvaster::Recording>> printers;

    void SetUp() override {
        gIniFile = ini;
        gOurCompany = "远航公司";
        gOurAddress = "北京市海淀区1号";
        olvaster::SetMessageHandler([this](const QString& p, int b, const QString& t) {
            messages.push_back({p, b, t});
            return answer;
        });
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest&) {
            auto s = std::make_unique<olvaster::RecordingSurface>(true);
            printers.push_back(s->Shared());
            return std::unique_ptr<olvaster::DrawSurface>(std::move(s));
        });
    }
    void TearDown() override {
        olvaster::SetMessageHandler({});
        olvaster::SetPrinterOpener({});
        olvaster::SetPdfPathChooser({});
    }
    void Write(const QString& text) { folder.WriteFile("File/ZUZA.ini", text.toUtf8()); }
};

}  // namespace printtest
