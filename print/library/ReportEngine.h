#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "library/LayoutFile.h"

class QWidget;

namespace olvaster {

class DrawSurface;
class GridSource;
class PrnCls;

// Turns a grid and a layout into pages: title, added strings and lines, custom items, one page of grid
// rows with an optional bold header row and grid lines, and the footer with address, date and page
// label. It draws through the output layer, every page on the printer (one document per job, a new
// page per report page) or only the current page on the preview at the current zoom.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();

    // The job.
    short ModeIndex = 0;
    bool IsPrint = false;
    bool IsOnlyCustom = false;
    QVariant CustomKey;
    QVariant CustomValue;
    const GridSource* ReportGrid = nullptr;
    QString mIniFile;
    std::unique_ptr<PrnCls> PrintObj;
    DrawSurface* PreviewTarget = nullptr;  // the preview control's surface
    QWidget* MessageParent = nullptr;

    SectionNames Sections;
    PrintLayout Layout;
    // The settings file as the layout was read from it.
    mutable std::shared_ptr<const ini::Snapshot> Settings;

    // Page boxes: the page count and the current page (0 until the first drawing).
    int PageCount = 0;
    int CurPage = 0;

    // ReadSectionNames then ReadLayout.
    void LoadLayout();
    // ReadLayout again with the section names kept (after the settings dialog).
    void ReadLayoutAgain();
    // The settings file as the layout was read from it (read now when no layout was).
    const ini::Snapshot& SettingsRead() const;
    // Draws the report; a failure is shown to the user and returns false. A print the user cancelled
    // (no file chosen) returns true and prints nothing.
    bool RenderReport(double Zoom);
    // The added strings and the added lines of the page being drawn.
    void PrintTitles();
    void PrintLines();

    // Data rows on one page: the layout's rows per page, fewer where the paper ends before them (the rows
    // that would fall below its edge go to the next page).
    int PageRows() const;

    // Geometry of the layout, twips.
    double X0() const;
    double Y0() const;
    double RD() const;

private:
    void RenderPages();
    void RenderCustomPage();
    void PrintHeader();
    void PrintPlacedText(const QString& Spec, bool IsCustom, const QString& Value);
    void PrintCustomItems();
    void PrintTablePage(int Page, int RowsOnPage);
    void DrawTableRow(int row);
    void DrawTableLines(int RuleRows);
    void PrintFooter(int pageNo);
    int KeepFontSize() const;
    void RestoreFontSize(int size);

    float CurY = 0;
    std::unique_ptr<DrawSurface>
        printer_;  // the last job's printer, kept while the output layer points at it
};

}  // namespace olvaster
