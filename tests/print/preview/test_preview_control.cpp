/*
 * Exercises the preview control made through the factory. Its widgets are placed from the twip
 * geometry divided by TwipsPerPixel. Text and shapes drawn in page units land in the kept page
 * image at the zoom. Only the page widget raises Click. Stored properties round-trip through a
 * QVariantMap, with the page background kept apart from the viewport colour.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "preview/ControlFactory.h"
#include "preview/preview.h"

namespace {

// Returns null when the factory makes nothing or makes a widget that is not a preview; in that
// case the first unique_ptr still owns and deletes it. The resize gives the geometry a viewport
// size before StartDoc.
std::unique_ptr<preview> MakeControl(int w = 700, int h = 500) {
    std::unique_ptr<QWidget> made(brisquel::CreateControl("Tovrek.preview"));
    auto* control = qobject_cast<preview*>(made.get());
    if (!control) return nullptr;
    // The widget is let go only after the cast succeeded, so it has exactly one owner at every
    // point.
    made.release();
    std::unique_ptr<preview> owned(control);
    owned->resize(w, h);
    return owned;
}

// Number of pixels of one colour in a rectangle of the kept page image.
int CountColour(const QImage& img, const QRect& r, QRgb colour) {
    int n = 0;
    // The loops clamp the rectangle to the image, so a rectangle reaching past an edge counts only
    // the pixels inside. The 0xffffff mask makes the comparison ignore alpha.
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++n;
    return n;
}

}  // namespace

TEST(PreviewControl, FactoryKnowsOnlyItsIdentifier) {
    auto control = MakeControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(brisquel::CreateControl("Tovrek.other"), nullptr);
}

TEST(PreviewControl, WidgetsFollowTheGeometry) {
    auto c = MakeControl(700, 500);
    // The arguments are zoom 0.5 and an 11907 x 16832 twip page. The geometry is kept in twips,
    // and widget positions are those twips over TwipsPerPixel, rounded.
    c->StartDoc(0.5, 11907, 16832);
    const double tpp = c->TwipsPerPixel();
    const auto& g = c->Geometry();
    auto* dc = c->findChild<QWidget*>("dc");
    auto* vs = c->findChild<QScrollBar*>("VS1");
    ASSERT_TRUE(dc && vs);
    EXPECT_EQ(dc->x(), qRound(g.page.left / tpp));
    EXPECT_EQ(dc->width(), qRound(g.page.width / tpp));
    EXPECT_EQ(vs->maximum(), g.vbar.maximum);
    // PaperWidth is the zoomed width passed through float, while ScaleWidth stays the unzoomed
    // page width.
    EXPECT_DOUBLE_EQ(c->PaperWidth(), static_cast<float>(0.5 * 11907));
    EXPECT_DOUBLE_EQ(c->ScaleWidth(), 11907);

    // A scroll of the bar moves the page by the mapping.
    vs->setValue(300);
    // At this size the bar maps one to one: top is the 75-twip margin minus the bar value, so 75 -
    // 300 = -225.
    EXPECT_DOUBLE_EQ(c->Geometry().page.top, 75 - 300);
    EXPECT_EQ(dc->y(), qRound((75 - 300) / tpp));
}

TEST(PreviewControl, PrintAMovesToTheNextLineAndClsClears) {
    auto c = MakeControl();
    c->StartDoc(1, 11907, 16832);
    c->SetForeColor(Qt::black);
    c->SetFontSize(12);
    c->SetCurrentX(1000);
    c->SetCurrentY(500);
    // PrintA returns CurrentX to 0 and moves CurrentY down by the printed text's own TextHeight.
    c->PrintA("第一行");
    EXPECT_DOUBLE_EQ(c->CurrentX(), 0);
    EXPECT_NEAR(c->CurrentY(), 500 + c->TextHeight("第一行"), 1e-6);
    const double y2 = c->CurrentY();
    c->PrintA("second");
    EXPECT_NEAR(c->CurrentY(), y2 + c->TextHeight("second"), 1e-6);
    // The second text starts at x 0.
    const double tpp = c->TwipsPerPixel();
    const QImage& img = c->PageImage();
    // The twip position of the second line is turned into an image row. A 40-pixel strip at the
    // left edge must then hold black pixels.
    const int top = qRound(y2 / tpp), h = qRound(c->TextHeight("x") / tpp);
    EXPECT_GT(CountColour(img, QRect(0, top, 40, h), qRgb(0, 0, 0)), 0);

    // Cls puts the cursor back at 0,0 and fills the whole image with one colour, taken here from
    // pixel 0,0.
    c->Cls();
    EXPECT_EQ(c->CurrentX(), 0);
    EXPECT_EQ(c->CurrentY(), 0);
    const QRgb bg = c->PageImage().pixel(0, 0);
    EXPECT_EQ(CountColour(c->PageImage(), c->PageImage().rect(), bg),
              c->PageImage().width() * c->PageImage().height());
}

TEST(PreviewControl, DrawsInPageUnitsAtTheZoom) {
    auto c = MakeControl();
    c->StartDoc(0.5, 11907, 16832);
    c->SetForeColor(Qt::red);
    // A horizontal line a quarter down the page, in page units: it lands a quarter down the image.
    c->LineA(0, 16832 / 4.0, 11907, 16832 / 4.0);
    const QImage& img = c->PageImage();
    const int row = img.height() / 4;
    // A band of 3 rows around that row must be more than 90% red. Nothing above row - 3 may be
    // red.
    EXPECT_GT(CountColour(img, QRect(0, row - 1, img.width(), 3), qRgb(255, 0, 0)), img.width() * 9 / 10);
    EXPECT_EQ(CountColour(img, QRect(0, 0, img.width(), row - 3), qRgb(255, 0, 0)), 0);
    // BoxF fills from the page origin to half the width and a tenth of the height.
    c->BoxF(0, 0, 11907 / 2.0, 16832 / 10.0, Qt::blue);
    EXPECT_GT(CountColour(img, QRect(0, 0, img.width() / 2 - 1, img.height() / 10 - 1), qRgb(0, 0, 255)), 0);
    // An empty picture throws, and so does a zoom of 0; the geometry rejects zoom 0 before
    // changing anything.
    EXPECT_THROW(c->PaintPicture(QImage(), 0, 0, 10, 10), std::exception);
    EXPECT_THROW(c->StartDoc(0, 11907, 16832), std::exception);
}

TEST(PreviewControl, ClickComesFromThePageOnly) {
    auto c = MakeControl(700, 500);
    // The control must be shown so that QTest mouse events reach its children.
    c->show();
    c->StartDoc(0.25, 11907, 16832);
    QSignalSpy clicks(c.get(), &preview::Click);
    auto* dc = c->findChild<QWidget*>("dc");
    auto* outp = c->findChild<QWidget*>("outp");
    auto* vs = c->findChild<QWidget*>("VS1");
    QTest::mouseClick(dc, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(outp, Qt::LeftButton, {}, QPoint(1, 1));
    // At zoom 0.25 the page fits, so the bar may be hidden; it is clicked only when shown.
    if (vs->isVisible()) QTest::mouseClick(vs, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(PreviewControl, StoredPropertiesKeepThePageBackgroundNotTheViewport) {
    auto c = MakeControl();
    QSignalSpy changed(c.get(), &preview::PropertyChanged);
    c->SetBackColor(QColor(224, 224, 224));
    c->SetFontName("WenQuanYi Zen Hei");
    // Each setter emits PropertyChanged once, with the property's name as the first argument.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "fontname");
    auto* outp = c->findChild<QWidget*>("outp");
    c->show();
    const QImage shot = outp->grab().toImage();
    // SetBackColor paints the viewport: its grab shows the colour that was set.
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(224, 224, 224));

    QFont stored("WenQuanYi Zen Hei", 14);
    stored.setUnderline(true);
    QVariantMap bag;
    c->WriteProperties(bag);
    // "BackColor" holds the page's background (the window colour of a new control), not the viewport's.
    const QColor page = c->palette().color(QPalette::Base);
    EXPECT_EQ(bag.value("BackColor").value<QColor>(), page);
    bag["Font"] = stored;
    bag["FontUnderline"] = false;  // read after the font, so it wins
    bag["DrawMode"] = 7;

    auto d = MakeControl();
    d->ReadProperties(bag);
    // After ReadProperties, BackColor reports the viewport's palette Button colour, while the
    // stored BackColor goes to the page. That is why the page image's background matches it after
    // StartDoc.
    EXPECT_EQ(d->BackColor(), d->palette().color(QPalette::Button));
    EXPECT_EQ(d->FontSize(), 14);
    EXPECT_FALSE(d->FontUnderline());
    EXPECT_EQ(d->DrawMode(), 7);
    d->StartDoc(1, 11907, 16832);
    EXPECT_EQ(QColor(d->PageImage().pixel(3, 3)), page);

    QVariantMap again;
    d->WriteProperties(again);
    EXPECT_EQ(again.value("DrawMode").toInt(), 7);
    EXPECT_EQ(again.value("Font").value<QFont>().pointSize(), 14);
}
