#pragma once

#include <QColor>
#include <QLineF>
#include <QWidget>

namespace brisquel {

// The viewport of the preview control: its background and the two shadow lines, which lie beneath
// the page so only their part outside the page shows.
class PreviewViewport : public QWidget {
    Q_OBJECT
public:
    explicit PreviewViewport(QWidget* parent) : QWidget(parent) {}

    QColor background;
    QColor lineColor;
    int lineWidthPx = 4;
    QLineF line1;  // pixels, viewport coordinates
    QLineF line2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace brisquel
