/*
 * Paints the viewport's background and its two shadow lines, which show around the page that sits
 * on top of it.
 */
#include "preview/PreviewViewport.h"

#include <QPainter>

#include "ui/Guard.h"

namespace brisquel {

void PreviewViewport::paintEvent(QPaintEvent*) try {
    QPainter p(this);
    p.fillRect(rect(), background);
    QPen pen(lineColor, lineWidthPx);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // Zero-length shadows, from a page scrolled past its edge, are skipped.
    if (line1.length() > 0) p.drawLine(line1);
    if (line2.length() > 0) p.drawLine(line2);
} catch (...) {
    ui::TellUnhandled();
}

}  // namespace brisquel
