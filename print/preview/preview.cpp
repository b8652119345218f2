/*
 * Implements the preview control. It puts a PreviewPage (dc_) inside a PreviewViewport (outp_),
 * next to two scroll bars. PreviewGeometry holds every position in twips, and ApplyGeometry
 * converts it to pixels and pushes it to the child widgets. Drawing calls are passed on to dc_.
 * Property setters check their ranges, store the value on dc_ or in the control and emit
 * PropertyChanged. ReadProperties and WriteProperties load and save the properties in a map,
 * keeping only the values that differ from their defaults.
 */
#include "preview/preview.h"

#include <QPainter>
#include <QScrollBar>

#include "preview/PreviewPage.h"
#include "preview/PreviewViewport.h"
#include "ui/Guard.h"

using brisquel::PreviewGeometry;

preview::preview(QWidget* parent) : QWidget(parent) {
    const QPalette pal = palette();
    containerColor_ = pal.color(QPalette::Button);
    viewportColor_ = pal.color(QPalette::Button);
    // Twips per pixel is 1440 over the dpi: 15 at 96 dpi. A dpi of 0 keeps the initial value.
    if (logicalDpiX() > 0) twipsPerPixel_ = 1440.0 / logicalDpiX();

    outp_ = new brisquel::PreviewViewport(this);
    outp_->setObjectName("outp");
    outp_->background = viewportColor_;
    outp_->lineColor = pal.color(QPalette::WindowText);
    dc_ = new brisquel::PreviewPage(outp_);
    dc_->setObjectName("dc");
    dc_->background = pal.color(QPalette::Base);
    dc_->foreground = pal.color(QPalette::Text);
    dc_->pageFont = QWidget::font();
    hs1_ = new QScrollBar(Qt::Horizontal, this);
    hs1_->setObjectName("HS1");
    hs1_->setSingleStep(200);
    hs1_->setPageStep(300);
    // Without tracking, valueChanged fires only when the thumb is released, so a drag does not
    // re-place the page at every step.
    hs1_->setTracking(false);  // the page follows the thumb when it is released
    vs1_ = new QScrollBar(Qt::Vertical, this);
    vs1_->setObjectName("VS1");
    vs1_->setSingleStep(200);
    vs1_->setPageStep(500);
    vs1_->setTracking(false);
    ui::Connect(hs1_, &QScrollBar::valueChanged, this, &preview::OnHScroll);
    ui::Connect(vs1_, &QScrollBar::valueChanged, this, &preview::OnVScroll);
    ui::Connect(dc_, &brisquel::PreviewPage::Clicked, this, &preview::Click);

    // The default size of 3525 x 2430 twips is 235 x 162 pixels at 15 twips per pixel.
    resize(Px(3525), Px(2430));
    geometry_.Resize(width() * twipsPerPixel_, height() * twipsPerPixel_);
    dc_->SetScale(geometry_.scaleWidth, geometry_.scaleHeight);
    ApplyGeometry();
}

preview::~preview() = default;

int preview::Px(double twips) const {
    // For example, 80 twips at 15 twips per pixel is qRound(5.33) = 5 pixels.
    return qRound(twips / twipsPerPixel_);
}

void preview::ApplyGeometry() {
    // setRange and setValue below emit valueChanged; the flag makes OnHScroll and OnVScroll ignore
    // those signals, so the geometry is not changed while it is being applied.
    applying_ = true;
    const auto& g = geometry_;
    outp_->setGeometry(Px(g.viewport.left), Px(g.viewport.top), std::max(1, Px(g.viewport.width)),
                       std::max(1, Px(g.viewport.height)));
    // Resizing the page may throw if the image would be too large.
    dc_->SetOuterSize(std::max(1, Px(g.page.width)), std::max(1, Px(g.page.height)));
    dc_->move(Px(g.page.left), Px(g.page.top));
    outp_->line1 = QLineF(g.line1.x1 / twipsPerPixel_, g.line1.y1 / twipsPerPixel_,
                          g.line1.x2 / twipsPerPixel_, g.line1.y2 / twipsPerPixel_);
    outp_->line2 = QLineF(g.line2.x1 / twipsPerPixel_, g.line2.y1 / twipsPerPixel_,
                          g.line2.x2 / twipsPerPixel_, g.line2.y2 / twipsPerPixel_);
    outp_->update();
    // The range is set before the value, so the value is not clamped to the old range.
    hs1_->setRange(g.hbar.minimum, g.hbar.maximum);
    hs1_->setValue(g.hbar.value);
    hs1_->setGeometry(Px(g.hbar.box.left), Px(g.hbar.box.top), std::max(1, Px(g.hbar.box.width)),
                      Px(PreviewGeometry::kBarSize));
    hs1_->setVisible(g.hbar.visible);
    vs1_->setRange(g.vbar.minimum, g.vbar.maximum);
    vs1_->setValue(g.vbar.value);
    vs1_->setGeometry(Px(g.vbar.box.left), Px(g.vbar.box.top), Px(PreviewGeometry::kBarSize),
                      std::max(1, Px(g.vbar.box.height)));
    vs1_->setVisible(g.vbar.visible);
    applying_ = false;
}

void preview::OnHScroll(int value) {
    if (applying_) return;
    geometry_.SetHValue(value);
    ApplyGeometry();
}

void preview::OnVScroll(int value) {
    if (applying_) return;
    geometry_.SetVValue(value);
    ApplyGeometry();
}

void preview::resizeEvent(QResizeEvent*) try {
    geometry_.Resize(width() * twipsPerPixel_, height() * twipsPerPixel_);
    ApplyGeometry();
} catch (...) {
    ui::TellUnhandled();
}

void preview::paintEvent(QPaintEvent*) try {
    // A backStyle_ of 0 leaves the control's own area unpainted.
    if (backStyle_ == 0) return;
    QPainter p(this);
    p.fillRect(rect(), containerColor_);
} catch (...) {
    ui::TellUnhandled();
}

void preview::PsetA(double X, double Y, const QColor& color) {
    dc_->Point(X, Y, color);
}
double preview::TextWidth(const QString& str) const {
    return dc_->TextWidth(str);
}
double preview::TextHeight(const QString& str) const {
    return dc_->TextHeight(str);
}

void preview::PaintPicture(const QImage& pic, double pLeft, double pTop, double pWidth, double pHeight) {
    dc_->Picture(pic, pLeft, pTop, pWidth, pHeight);
}

void preview::Refresh() {
    geometry_.Refresh();
    ApplyGeometry();
}

void preview::StartDoc(double zm, double Pw, double Ph) {
    // The size is checked first, so a page too large to preview throws before the geometry or
    // scale is changed.
    brisquel::PreviewPage::CheckSize(Px(zm * Pw), Px(zm * Ph));
    geometry_.StartDoc(zm, Pw, Ph);
    dc_->SetScale(Pw, Ph);
    ApplyGeometry();
    // Clearing comes last, after the image has been resized to the new page, and also resets the
    // text position.
    dc_->Clear();
}

void preview::CircleA(double bLeft, double bTop, double bRadius) {
    dc_->Circle(bLeft, bTop, bRadius, dc_->foreground);
}
void preview::PrintA(const QString& PrintVar) {
    dc_->Text(PrintVar);
}
void preview::BoxA(double bLeft, double bTop, double bLeft1, double bTop1) {
    dc_->Rect(bLeft, bTop, bLeft1, bTop1, dc_->foreground, false);
}
void preview::BoxF(double bLeft, double bTop, double bLeft1, double bTop1, const QColor& color) {
    dc_->Rect(bLeft, bTop, bLeft1, bTop1, color, true);
}
void preview::LineA(double bLeft, double bTop, double bLeft1, double bTop1) {
    dc_->Line(bLeft, bTop, bLeft1, bTop1, dc_->foreground);
}
void preview::Cls() {
    dc_->Clear();
}

int preview::DrawWidth() const {
    return dc_->drawWidth;
}
void preview::SetDrawWidth(int value) {
    // Each setter throws on an out-of-range value before storing anything.
    if (value < 1 || value > 32767) throw std::invalid_argument("Invalid property value");
    dc_->drawWidth = value;
    emit PropertyChanged("DrawWidth");
}
double preview::CurrentX() const {
    return dc_->currentX;
}
void preview::SetCurrentX(double value) {
    dc_->currentX = value;
    emit PropertyChanged("CurrentX");
}
double preview::CurrentY() const {
    return dc_->currentY;
}
void preview::SetCurrentY(double value) {
    dc_->currentY = value;
    emit PropertyChanged("CurrentY");
}
void preview::SetContainerColor(const QColor& value) {
    containerColor_ = value;
    update();
    emit PropertyChanged("ContainerColor");
}
void preview::SetBackColor(const QColor& value) {
    viewportColor_ = value;
    outp_->background = value;
    outp_->update();
    emit PropertyChanged("BackColor");
}
QColor preview::ForeColor() const {
    return dc_->foreground;
}
void preview::SetForeColor(const QColor& value) {
    dc_->foreground = value;
    emit PropertyChanged("ForeColor");
}
QFont preview::Font() const {
    return dc_->pageFont;
}
void preview::SetFont(const QFont& value) {
    dc_->pageFont = value;
    emit PropertyChanged("Font");
}
QString preview::FontName() const {
    return dc_->pageFont.family();
}
void preview::SetFontName(const QString& value) {
    dc_->pageFont.setFamily(value);
    emit PropertyChanged("fontname");
}
double preview::FontSize() const {
    return dc_->pageFont.pointSizeF();
}
void preview::SetFontSize(double value) {
    if (!(value > 0) || value > 2160) throw std::invalid_argument("Invalid property value");
    dc_->pageFont.setPointSizeF(value);
    emit PropertyChanged("FontSize");
}
bool preview::FontBold() const {
    return dc_->pageFont.bold();
}
void preview::SetFontBold(bool value) {
    dc_->pageFont.setBold(value);
    emit PropertyChanged("FontBold");
}
bool preview::FontItalic() const {
    return dc_->pageFont.italic();
}
void preview::SetFontItalic(bool value) {
    dc_->pageFont.setItalic(value);
    emit PropertyChanged("FontItalic");
}
bool preview::FontStrikethru() const {
    return dc_->pageFont.strikeOut();
}
void preview::SetFontStrikethru(bool value) {
    dc_->pageFont.setStrikeOut(value);
    emit PropertyChanged("FontStrikethru");
}
bool preview::FontUnderline() const {
    return dc_->pageFont.underline();
}
void preview::SetFontUnderline(bool value) {
    dc_->pageFont.setUnderline(value);
    emit PropertyChanged("FontUnderline");
}

void preview::ApplyCursor() {
    // The VB pointer numbers: 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 99 the custom icon.
    switch (mousePointer_) {
        case 1:
            dc_->setCursor(Qt::ArrowCursor);
            break;
        case 2:
            dc_->setCursor(Qt::CrossCursor);
            break;
        case 3:
            dc_->setCursor(Qt::IBeamCursor);
            break;
        case 5:
            dc_->setCursor(Qt::SizeAllCursor);
            break;
        case 11:
            dc_->setCursor(Qt::WaitCursor);
            break;
        case 12:
            dc_->setCursor(Qt::ForbiddenCursor);
            break;
        case 15:
            dc_->setCursor(Qt::SizeAllCursor);
            break;
        case 99:
            if (!mouseIcon_.isNull())
                dc_->setCursor(QCursor(mouseIcon_));
            else
                dc_->unsetCursor();
            break;
        default:
            dc_->unsetCursor();
            break;
    }
}

void preview::SetMouseIcon(const QPixmap& value) {
    mouseIcon_ = value;
    ApplyCursor();
    emit PropertyChanged("MouseIcon");
}
void preview::SetMousePointer(int value) {
    mousePointer_ = value;
    ApplyCursor();
    emit PropertyChanged("MousePointer");
}
double preview::PaperWidth() const {
    return geometry_.page.width;
}
void preview::SetPaperWidth(double value) {
    // The size is checked with the new width and the current height before anything changes. No
    // layout is run here, so scroll ranges and shadows catch up at the next Resize or StartDoc.
    brisquel::PreviewPage::CheckSize(Px(value), Px(geometry_.page.height));
    geometry_.SetPageWidth(value);
    dc_->SetOuterSize(std::max(1, Px(geometry_.page.width)), std::max(1, Px(geometry_.page.height)));
    emit PropertyChanged("PaperWidth");
}
double preview::PaperHeight() const {
    return geometry_.page.height;
}
void preview::SetPaperHeight(double value) {
    brisquel::PreviewPage::CheckSize(Px(geometry_.page.width), Px(value));
    geometry_.SetPageHeight(value);
    dc_->SetOuterSize(std::max(1, Px(geometry_.page.width)), std::max(1, Px(geometry_.page.height)));
    emit PropertyChanged("PaperHeight");
}
double preview::ScaleWidth() const {
    return dc_->ScaleWidth();
}
void preview::SetScaleWidth(double value) {
    // dc_ is updated first; an invalid value throws there and leaves the geometry unchanged.
    dc_->SetScale(value, dc_->ScaleHeight());
    geometry_.SetScale(value, geometry_.scaleHeight);
    emit PropertyChanged("ScaleWidth");
}
double preview::ScaleHeight() const {
    return dc_->ScaleHeight();
}
void preview::SetScaleHeight(double value) {
    dc_->SetScale(dc_->ScaleWidth(), value);
    geometry_.SetScale(geometry_.scaleWidth, value);
    emit PropertyChanged("ScaleHeight");
}
int preview::DrawStyle() const {
    return dc_->drawStyle;
}
void preview::SetDrawStyle(int value) {
    if (value < 0 || value > 6) throw std::invalid_argument("Invalid property value");
    dc_->drawStyle = value;
    emit PropertyChanged("DrawStyle");
}
int preview::DrawMode() const {
    return dc_->drawMode;
}
void preview::SetDrawMode(int value) {
    if (value < 1 || value > 16) throw std::invalid_argument("Invalid property value");
    dc_->drawMode = value;
    emit PropertyChanged("DrawMode");
}

const QImage& preview::PageImage() const {
    return dc_->Image();
}

namespace {

QVariant BagValue(const QVariantMap& bag, const QString& key, const QVariant& def) {
    const auto it = bag.constFind(key);
    return it == bag.constEnd() ? def : it.value();
}

void BagWrite(QVariantMap& bag, const QString& key, const QVariant& value, const QVariant& def) {
    // A value equal to its default is removed, so the map holds only the changed properties.
    if (value == def)
        bag.remove(key);
    else
        bag.insert(key, value);
}

}  // namespace

void preview::ReadProperties(const QVariantMap& bag) {
    const QPalette pal = palette();
    const QColor face = pal.color(QPalette::Button);
    // The saved BackColor becomes the page's background; the viewport keeps its own colour.
    dc_->background = BagValue(bag, "BackColor", face).value<QColor>();
    dc_->foreground = BagValue(bag, "ForeColor", pal.color(QPalette::ButtonText)).value<QColor>();
    // The font defaults to the parent's font, or the control's own font when there is no parent.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QWidget::font();
    dc_->pageFont = BagValue(bag, "Font", ambient).value<QFont>();
    backStyle_ = BagValue(bag, "BackStyle", 1).toInt();
    dc_->borderStyle = BagValue(bag, "BorderStyle", 1).toInt();
    dc_->drawStyle = BagValue(bag, "DrawStyle", 0).toInt();
    dc_->drawMode = BagValue(bag, "DrawMode", 13).toInt();
    // Strikeout and underline are read after the font, so their own entries override those in the
    // saved font.
    dc_->pageFont.setStrikeOut(BagValue(bag, "FontStrikethru", false).toBool());
    dc_->pageFont.setUnderline(BagValue(bag, "FontUnderline", false).toBool());
    mouseIcon_ = BagValue(bag, "MouseIcon", QPixmap()).value<QPixmap>();
    mousePointer_ = BagValue(bag, "MousePointer", 0).toInt();
    containerColor_ = BagValue(bag, "ContainerColor", face).value<QColor>();
    setAutoFillBackground(false);
    ApplyCursor();
    ApplyGeometry();
    // Clearing refills the page with the background just loaded.
    dc_->Clear();
    update();
}

void preview::WriteProperties(QVariantMap& bag) const {
    const QPalette pal = palette();
    const QColor face = pal.color(QPalette::Button);
    BagWrite(bag, "BackColor", dc_->background, face);
    BagWrite(bag, "ForeColor", dc_->foreground, pal.color(QPalette::ButtonText));
    BagWrite(bag, "ContainerColor", containerColor_, face);
    const QFont ambient = parentWidget() ? parentWidget()->font() : QWidget::font();
    BagWrite(bag, "Font", dc_->pageFont, ambient);
    BagWrite(bag, "BackStyle", backStyle_, 1);
    BagWrite(bag, "BorderStyle", dc_->borderStyle, 1);
    BagWrite(bag, "DrawStyle", dc_->drawStyle, 0);
    BagWrite(bag, "DrawMode", dc_->drawMode, 13);
    BagWrite(bag, "FontStrikethru", dc_->pageFont.strikeOut(), false);
    BagWrite(bag, "FontUnderline", dc_->pageFont.underline(), false);
    // The mouse icon has no default to compare with: any non-null icon is saved.
    if (mouseIcon_.isNull())
        bag.remove("MouseIcon");
    else
        bag.insert("MouseIcon", mouseIcon_);
    BagWrite(bag, "MousePointer", mousePointer_, 0);
}
