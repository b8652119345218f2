#include "shell/modPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <exception>
#include <memory>
#include <optional>

#include "core/clsPrn.h"
#include "library/DefaultLayout.h"
#include "library/GridAdapter.h"
#include "library/PrintMessage.h"
#include "library/clsOut.h"
#include "shell/frmMsg.h"
#include "shell/modPrintLayouts.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

namespace {

// From this many rows on, the first layout of a list is made under the wait window.
constexpr int kRowsWorthAWait = 50000;

}  // namespace

void RoutePrintMessages() {
    olvaster::SetMessageHandler([](const QString& prompt, int buttons, const QString& title) {
        return ui::MsgBox(prompt, buttons, title);
    });
    // A long printout shows the page it prints in the wait window, and the windows stay painted.
    static std::unique_ptr<WaitScreen> wait;
    static QElapsedTimer painted;
    olvaster::SetProgressHandler({
        [](int) {
            wait = std::make_unique<WaitScreen>(false, QStringLiteral("正在打印，请稍候..."));
            painted.start();
        },
        [](int page, int pages) {
            if (!wait) return;
            wait->SetMessage(QStringLiteral("正在打印第 %1 / %2 页").arg(page).arg(pages));
            if (page == 1 || painted.elapsed() >= 50) {
                QApplication::processEvents();
                painted.restart();
            }
        },
        [] { wait.reset(); },
    });
}

void PrintGrid(const QString& reportKey, const QString& iniFile, grid::FlexGrid* grid, bool printAtOnce,
               bool checkGrid, bool customOnly, const QVariant& customKey, const QVariant& customValue) {
    static const bool routed = (RoutePrintMessages(), true);
    (void)routed;

    if (!FileExists(iniFile)) {
        // The word names what the user asked for.
        const QString word = printAtOnce ? QStringLiteral("打印") : QStringLiteral("预览");
        ui::MsgBox(ui::LoadResString(14) + word + QStringLiteral("啦!"), ui::vbInformation);
        return;
    }

    int16_t mode = 0;
    QString error;
    eDB_RESULT found = DB_FAIL;
    try {
        clsPrn prn;
        prn.HConnect(gConn.get());
        found = prn.GetPrnModeID(reportKey, mode, error);
    } catch (const std::exception&) {
        found = DB_FAIL;
    }
    if (found != DB_OK) {
        ui::MsgBox(error, ui::vbInformation, ui::LoadResString(13));
        return;
    }

    // A report printed for the first time with this settings file gets its default layout; sections
    // that are there (the user's settings, another workstation's) stay as they are. A file that cannot
    // be written leaves the report with the library's bare defaults, and the user is told.
    if (const olvaster::LayoutDefaults* defaults = DefaultLayoutOf(reportKey)) {
        QString unsaved;
        bool kept;
        if (grid) {
            const olvaster::GridAdapter<grid::FlexGrid> source(*grid);
            // A layout is made from every row of the list: a long list's wait window shows how far it got.
            int read = 0, rows = 0;
            std::unique_ptr<WaitScreen> wait;
            std::optional<ui::WaitCount> counted;
            const auto working = [&](int done, int of) {
                read = done;
                rows = of;
                if (!wait && rows >= kRowsWorthAWait) {
                    wait = std::make_unique<WaitScreen>(false, QStringLiteral("正在生成打印格式，请稍候..."));
                    counted.emplace([&] {
                        return QStringLiteral("正在计算列宽，已查看 %1 / %2 行").arg(read).arg(rows);
                    });
                }
                ui::KeepPainted();
            };
            kept = olvaster::WriteMissingLayout(iniFile, mode, *defaults, &source, &unsaved, working);
        } else {
            kept = olvaster::WriteMissingLayout(iniFile, mode, *defaults, nullptr, &unsaved);
        }
        if (!kept)
            ui::MsgBox(unsaved + QStringLiteral("\n\n本次打印使用基本格式。"), ui::vbExclamation,
                       ui::LoadResString(13));
    }

    try {
        clsOut out;
        out.CustomKey(customKey);
        out.CustomValue(customValue);
        out.SetIniFile(iniFile);
        out.SetCompany(gCompanyName);
        out.SetAddress(gCompanyAddress);
        if (grid) {
            const olvaster::GridAdapter<grid::FlexGrid> source(*grid);
            out.PrintCommon(mode, printAtOnce, &source, checkGrid, customOnly);
        } else {
            out.PrintCommon(mode, printAtOnce, nullptr, checkGrid, customOnly);
        }
    } catch (const std::exception&) {
        // The library shows its own drawing failures; nothing more to tell here.
    }
}
