/*
 * Hosts one report job in a dialog. The constructor creates the preview control, wraps it in a
 * PreviewSurface and gives that surface to the ReportEngine as its drawing target. PrintCommon
 * stores the job's settings on the engine, reads the layout, draws once and, for a preview, shows
 * the dialog modally. The page, zoom, print and settings handlers each change the engine's
 * CurPage, Zoom or layout and then call Redraw, which renders and writes the page boxes.
 * UpdatePageButtons reads the page count back from those boxes, so Redraw has to run before it.
 */
#include "library/frmPrint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <cmath>

#include "library/PreviewSurface.h"
#include "library/PrintGlobals.h"
#include "library/PrintMessage.h"
#include "library/PrnCls.h"
#include "library/frmPSet.h"
#include "preview/ControlFactory.h"
#include "preview/preview.h"
#include "ui/Guard.h"
#include "ui_frmPrint.h"
#include "vbrt/Vb.h"

namespace {
// Window and preview background: light grey.
const QColor kGrey(224, 224, 224);
}  // namespace

frmPrint::frmPrint(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPrint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);
    setAutoFillBackground(true);

    QStyle* s = style();
    ui->cmdFirst->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->cmdPrior->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->cmdNext->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    ui->cmdLast->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    ui->cmdSet->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->cmdPrint->setIcon(QIcon::fromTheme("document-print", s->standardIcon(QStyle::SP_DialogSaveButton)));
    ui->cmdReturn->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));

    // The preview is made by the control factory from its identifier; the engine draws only
    // through the PreviewSurface that wraps it.
    MyPreview_ = qobject_cast<preview*>(brisquel::CreateControl("Tovrek.preview", this));
    MyPreview_->setObjectName("MyPreview");
    MyPreview_->SetBackColor(kGrey);
    MyPreview_->SetContainerColor(kGrey);
    previewSurface_ = std::make_unique<olvaster::PreviewSurface>(MyPreview_);
    // engine_ is declared after previewSurface_, so it is destroyed first and does not outlive the
    // target it points to.
    engine_.PreviewTarget = previewSurface_.get();
    engine_.MessageParent = this;

    ui->cboRate->addItems({"300%", "250%", "200%", "150%", "100%", "75%", "50%", "25%"});
    // No rate is shown at first, so the list does not contradict the starting zoom of 1.0;
    // activated fires only when the user picks an entry.
    ui->cboRate->setCurrentIndex(-1);

    ui::Connect(ui->cboRate, &QComboBox::activated, this, &frmPrint::OnRateChosen);
    ui::Connect(ui->cmdActual, &QPushButton::clicked, this, &frmPrint::OnActual);
    ui::Connect(ui->cmdFull, &QPushButton::clicked, this, &frmPrint::OnFull);
    ui::Connect(ui->cmdFirst, &QToolButton::clicked, this, &frmPrint::OnFirst);
    ui::Connect(ui->cmdPrior, &QToolButton::clicked, this, &frmPrint::OnPrior);
    ui::Connect(ui->cmdNext, &QToolButton::clicked, this, &frmPrint::OnNext);
    ui::Connect(ui->cmdLast, &QToolButton::clicked, this, &frmPrint::OnLast);
    ui::Connect(ui->cmdPrint, &QToolButton::clicked, this, &frmPrint::OnPrint);
    ui::Connect(ui->cmdSet, &QToolButton::clicked, this, &frmPrint::OnSettings);
    ui::Connect(ui->cmdReturn, &QToolButton::clicked, this, &frmPrint::OnReturn);

    PlacePreview();
}

frmPrint::~frmPrint() = default;

void frmPrint::PlacePreview() {
    // TwipsPerPixel is 1440 over the screen dpi, so an 80-twip gap at 96 dpi (15 twips per pixel)
    // is qRound(5.33) = 5 px.
    const double tpp = MyPreview_->TwipsPerPixel();
    const int gap = qRound(80 / tpp);
    ui->picBar->setGeometry(0, 0, width(), ui->picBar->sizeHint().height());
    const int top = ui->picBar->height() + gap;
    // The status line below the preview, only while there is something to say.
    const int status = ui->lblStatus->text().isEmpty() ? 0 : ui->lblStatus->sizeHint().height();
    ui->lblStatus->setVisible(status > 0);
    // The status line sits at the bottom, half a gap above the edge; std::max keeps its width at 1
    // or more when the window is narrower than two gaps.
    ui->lblStatus->setGeometry(gap, height() - status - gap / 2, std::max(1, width() - 2 * gap), status);
    // The preview takes what is left between the bar and the status line, never less than 1 px
    // either way.
    MyPreview_->setGeometry(gap, top, std::max(1, width() - 2 * gap),
                            std::max(1, height() - top - gap - status));
}

// Exceptions must not leave a Qt event handler; any failure during layout or refresh is reported
// instead.
void frmPrint::resizeEvent(QResizeEvent*) try {
    PlacePreview();
    MyPreview_->Refresh();
} catch (...) {
    ui::TellUnhandled();
}

double frmPrint::FitZoom(double HeightRatio, double WidthRatio) {
    // For example, ratios 1.5 and 1.2 give 1.2 / 1.1 = 1.0909, times 100 is 109.09, rounded to
    // 109, giving 1.09. The 1.1 leaves a margin around the page.
    return std::nearbyint(std::min(HeightRatio, WidthRatio) / 1.1 * 100) / 100;
}

bool frmPrint::PrintCommon(short ModeIndex, bool IsPrint, const olvaster::GridSource* tGrid, bool IsCheckGrid,
                           bool IsOnlyCustom, QVariant CustomKey, QVariant CustomValue) {
    // The settings are stored before the grid check, so even a call that returns false leaves them
    // on the engine.
    engine_.ModeIndex = ModeIndex;
    engine_.IsPrint = IsPrint;
    engine_.IsOnlyCustom = IsOnlyCustom;
    engine_.CustomKey = std::move(CustomKey);
    engine_.CustomValue = std::move(CustomValue);
    // A report needs a grid unless it is custom-only.
    if (!tGrid && !IsOnlyCustom) return false;
    // With IsCheckGrid the engine works on a private copy in MidGrid; otherwise it keeps the
    // caller's pointer, which must stay valid for as long as this dialog draws.
    if (IsCheckGrid && tGrid) {
        olvaster::CopyGrid(*tGrid, MidGrid);
        engine_.ReportGrid = &MidGrid;
    } else {
        engine_.ReportGrid = tGrid;
    }
    engine_.mIniFile = gIniFile;
    // Each job gets a fresh PrnCls object.
    engine_.PrintObj = std::make_unique<olvaster::PrnCls>();
    // Fills the status text with any cut-column or row notice before anything is drawn.
    ReadLayout(false);
    // A direct print has no window to show the notice in: the user decides before anything is printed.
    if (IsPrint && !ui->lblStatus->text().isEmpty() &&
        olvaster::Message(ui->lblStatus->text() + "\n\n" + QStringLiteral("仍然打印吗？"),
                          olvaster::vbYesNo | olvaster::vbExclamation, QStringLiteral("打印模块"),
                          this) != olvaster::vbYes)
        return true;
    Zoom = 1.0;
    Redraw();
    UpdatePageButtons();
    // For a direct print the Redraw above is all that happens and the window is never shown; a
    // preview blocks here until OnReturn hides the dialog.
    if (!IsPrint) {
        setWindowState(windowState() | Qt::WindowMaximized);
        exec();
    }
    return true;
}

void frmPrint::ReadLayout(bool again) {
    // again is true after the settings dialog saved changes; the first load of a job passes false.
    if (again)
        engine_.ReadLayoutAgain();
    else
        engine_.LoadLayout();
    ui->lblStatus->setText(CutNotice());
    // The tooltip repeats the notice, so a label cut short by the window width can still be read
    // in full.
    ui->lblStatus->setToolTip(ui->lblStatus->text());
    // Showing or hiding the status line changes how much height the preview gets.
    PlacePreview();
}

QString frmPrint::CutNotice() const {
    // A custom-only job has no grid columns or rows to check, so it never gets a notice.
    if (engine_.IsOnlyCustom) return QString();
    QStringList notices;
    const QStringList cut = olvaster::CutColumns(engine_.Layout, engine_.ReportGrid);
    if (!cut.isEmpty())
        notices << QStringLiteral("表格比纸宽，%1列打印不下：%2")
                       .arg(cut.size())
                       .arg(cut.join(QStringLiteral("、")));
    const olvaster::PrintLayout& l = engine_.Layout;
    // PageRows is how many rows the paper really holds; the notice appears only when the layout
    // asks for more than that.
    if (engine_.PageRows() < l.RowsPerPage) {
        // A layout without its own count prints the default one: the user finds no such number to change.
        const bool byDefault =
            std::nearbyint(olvaster::ReadIniNumber(engine_.Sections.Common, QStringLiteral("RowsPerPage"),
                                                   engine_.SettingsRead())) == 0;
        const QString count = byDefault ? QStringLiteral("为空或为0时按默认的%1行打印，").arg(l.RowsPerPage)
                                        : QString::number(l.RowsPerPage);
        notices << QStringLiteral(
                       "每页行数%1超出纸张：纸张高度 %2 毫米，行间距 %3 "
                       "毫米，每页只能打印%4行，其余的行印在后面的页上")
                       .arg(count, QString::number(l.PrintHeight, 'f', 1),
                            QString::number(l.RowDistance, 'f', 1))
                       .arg(engine_.PageRows());
    }
    // With no notices the result is an empty string, which hides the status line in PlacePreview.
    return notices.join(QLatin1Char('\n'));
}

void frmPrint::PrintTitles() {
    engine_.PrintTitles();
}
void frmPrint::PrintLines() {
    engine_.PrintLines();
}

void frmPrint::ShowPageBoxes() {
    // These boxes are the only place the page count is kept for navigation: PagesInBox reads it
    // back from here.
    ui->txtPages->setText(QString::number(engine_.PageCount));
    ui->txtCurPage->setText(QString::number(engine_.CurPage));
}

void frmPrint::Redraw() {
    engine_.RenderReport(Zoom);
    ShowPageBoxes();
}

int frmPrint::PagesInBox() const {
    // Parses the box text as a number and rounds it, so the navigation buttons follow what the box
    // shows.
    return static_cast<int>(std::nearbyint(vb::Val(ui->txtPages->text())));
}

void frmPrint::UpdatePageButtons() {
    // Next and Last are enabled only while the box count is above the current page, First and
    // Prior only away from page 1. With 1 page, all four are off.
    ui->cmdNext->setEnabled(PagesInBox() > engine_.CurPage);
    ui->cmdPrior->setEnabled(engine_.CurPage != 1);
    ui->cmdFirst->setEnabled(ui->cmdPrior->isEnabled());
    ui->cmdLast->setEnabled(ui->cmdNext->isEnabled());
}

void frmPrint::OnRateChosen(int) {
    const QString text = ui->cboRate->currentText();
    // An empty text (no entry chosen) leaves the zoom unchanged.
    if (text.isEmpty()) return;
    // The expression reduces to the rounded percentage over 100; an entry of 75 gives 0.75.
    Zoom = std::nearbyint(vb::Val(text) / 100 * 100) / 100;
    Redraw();
}

void frmPrint::OnActual() {
    // Clears the print flag so that this redraw goes to the screen.
    engine_.IsPrint = false;
    Zoom = 1.0;
    Redraw();
}

void frmPrint::OnFull() {
    engine_.IsPrint = false;
    const double tpp = MyPreview_->TwipsPerPixel();
    // Both ratios compare the preview's size in twips with the paper's size in twips, for example
    // 9000 twips of preview over 297 mm of paper height.
    const double heightRatio =
        MyPreview_->height() * tpp / (engine_.Layout.PrintHeight * olvaster::kTwipsPerMm);
    const double widthRatio = MyPreview_->width() * tpp / (engine_.Layout.PrintWidth * olvaster::kTwipsPerMm);
    Zoom = FitZoom(heightRatio, widthRatio);
    Redraw();
}

void frmPrint::OnFirst() {
    // Already on the first page: no redraw.
    if (engine_.CurPage == 1) return;
    engine_.CurPage = 1;
    Redraw();
    UpdatePageButtons();
}

void frmPrint::OnPrior() {
    if (engine_.CurPage == 1) return;
    --engine_.CurPage;
    Redraw();
    UpdatePageButtons();
}

void frmPrint::OnNext() {
    if (PagesInBox() == engine_.CurPage) return;
    ++engine_.CurPage;
    Redraw();
    UpdatePageButtons();
}

void frmPrint::OnLast() {
    if (PagesInBox() == engine_.CurPage) return;
    // Jumps to the count shown in the box, not to the engine's PageCount.
    engine_.CurPage = PagesInBox();
    Redraw();
    UpdatePageButtons();
}

void frmPrint::OnPrint() {
    if (olvaster::Message(QStringLiteral("请准备好打印机，按是开始打印..."),
                          olvaster::vbYesNo | olvaster::vbQuestion, QStringLiteral("打印模块"),
                          this) != olvaster::vbYes)
        return;
    // The flag is set for just this one render at zoom 1.0 and then cleared, so later redraws go
    // back to the preview; the Zoom field itself is not changed.
    engine_.IsPrint = true;
    engine_.RenderReport(1.0);
    engine_.IsPrint = false;
    // The boxes are rewritten from the engine after the print pass.
    ShowPageBoxes();
}

void frmPrint::OnSettings() {
    frmPSet dialog(this);
    const olvaster::GridSource* grid = engine_.ReportGrid;
    // No columns are offered for a custom-only job or one without a grid; the header list then
    // gets one empty entry, so it is never empty.
    const int n = engine_.IsOnlyCustom || !grid ? 0 : grid->Cols();
    QStringList headers;
    // Row 0 of the grid supplies the column captions, trimmed.
    for (int k = 0; k < n; ++k) headers << grid->TextMatrix(0, k).trimmed();
    if (n == 0) headers << QString();
    dialog.mIN_INDEX = engine_.ModeIndex;
    dialog.mIN_COLS = static_cast<short>(n);
    dialog.mIN_COLHEADER = headers;
    dialog.mIN_COLWIDTH = engine_.Layout.ColWidths;
    dialog.mIN_CUSTOM = engine_.CustomKey;
    dialog.exec();
    // Only a confirmed dialog reloads the layout, which refreshes the notice and then redraws.
    if (dialog.mOUT_OK) {
        ReadLayout(true);
        Redraw();
        UpdatePageButtons();
    }
}

void frmPrint::OnReturn() {
    // Hiding a modal QDialog ends the exec() started in PrintCommon.
    hide();
}
