/*
 * Maps a programmatic identifier to a new control of this library; only the preview control is
 * known.
 */
#include "preview/ControlFactory.h"

#include "preview/preview.h"

namespace brisquel {

QWidget* CreateControl(const QString& progId, QWidget* parent) {
    // The identifier is compared without regard to case.
    if (progId.compare(QLatin1String("Tovrek.preview"), Qt::CaseInsensitive) == 0) {
        auto* control = new preview(parent);
        control->setObjectName(QStringLiteral("preview"));
        return control;
    }
    return nullptr;
}

}  // namespace brisquel
