/*
 * Two helpers for tests that look at the rendered interface: one grabs a widget into a PNG in a
 * screenshots folder beside the test binary, the other lays out text in the application font and
 * checks the glyph indices it gets.
 */
#include "support/Screens.h"

#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>

namespace testsupport {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    if (!widget) return QString();
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    if (!QDir().mkpath(dir)) return QString();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    widget->ensurePolished();
    const QPixmap shot = widget->grab();
    return !shot.isNull() && shot.save(path) ? path : QString();
}

bool RendersWithRealGlyphs(const QString& text) {
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            // Fallback fonts fill the runs, so index 0 means no font had the character.
            if (index == 0) return false;  // .notdef: drawn as an empty box
            ++glyphs;
        }
    }
    // Empty text yields no glyphs and so false.
    return glyphs > 0;
}

}  // namespace testsupport
