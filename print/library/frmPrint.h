#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>

#include "library/ReportEngine.h"
#include "library/TableGrid.h"

class preview;

namespace Ui {
class frmPrint;
}

namespace olvaster {
class PreviewSurface;
class GridSource;
}  // namespace olvaster

// The report window: shows a report page by page in the preview control with page, zoom, print,
// settings and close controls; the same window, never shown, draws a direct print job.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    // Runs one job: keeps it, reads the layout, draws at zoom 1.0, and for a preview shows the window
    // modally until the user closes it. False when the job cannot start (no grid to print).
    bool PrintCommon(short ModeIndex, bool IsPrint, const olvaster::GridSource* tGrid, bool IsCheckGrid,
                     bool IsOnlyCustom, QVariant CustomKey, QVariant CustomValue);
    void PrintTitles();
    void PrintLines();

    // Result = the smaller ratio divided by 1.1, rounded to two decimals.
    static double FitZoom(double HeightRatio, double WidthRatio);

    void UpdatePageButtons();
    // Draws the report at the current zoom and shows the page boxes.
    void Redraw();

    olvaster::ReportEngine& Engine() { return engine_; }
    preview* MyPreview() const { return MyPreview_; }
    double Zoom = 1.0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePreview();
    // Reads the layout and tells in the status text which columns do not fit on the paper.
    void ReadLayout(bool again);
    QString CutNotice() const;
    void ShowPageBoxes();
    int PagesInBox() const;
    void OnRateChosen(int index);
    void OnActual();
    void OnFull();
    void OnFirst();
    void OnPrior();
    void OnNext();
    void OnLast();
    void OnPrint();
    void OnSettings();
    void OnReturn();

    std::unique_ptr<Ui::frmPrint> ui;
    preview* MyPreview_ = nullptr;
    std::unique_ptr<olvaster::PreviewSurface> previewSurface_;
    olvaster::TableGrid MidGrid;
    olvaster::ReportEngine engine_;
};
