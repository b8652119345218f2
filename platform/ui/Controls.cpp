#include "ui/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/Guard.h"
#include "ui/MsgBox.h"

namespace ui {

int TwipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}
double PixelsToTwips(int pixels) {
    return pixels * 15.0;
}

QColor VbColor(uint32_t value) {
    if (value & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (value & 0xFF) {
            case 0:   // scroll bars
            case 15:  // button face
                return pal.color(QPalette::Button);
            case 5:  // window background
                return pal.color(QPalette::Base);
            case 8:  // window text
                return pal.color(QPalette::Text);
            case 13:  // highlight
                return pal.color(QPalette::Highlight);
            case 14:  // highlight text
                return pal.color(QPalette::HighlightedText);
            case 16:  // button shadow
                return pal.color(QPalette::Dark);
            case 17:  // grey text
                return pal.color(QPalette::Disabled, QPalette::Text);
            case 18:  // button text
                return pal.color(QPalette::ButtonText);
            case 20:  // button highlight
                return pal.color(QPalette::Light);
            case 23:  // tool-tip text
                return pal.color(QPalette::ToolTipText);
            case 24:  // tool-tip background
                return pal.color(QPalette::ToolTipBase);
            default:
                return pal.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

void SetBackColor(QWidget* widget, uint32_t value) {
    if (!widget) return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, VbColor(value));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

int16_t KeyCode(const QKeyEvent* event) {
    if (!event) return 0;
    const int k = event->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<int16_t>(k);  // same codes as VB
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<int16_t>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<int16_t>(112 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        default:
            return 0;
    }
}

int16_t KeyAscii(const QKeyEvent* event) {
    if (!event) return 0;
    switch (event->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab moves the focus before a control sees a character, so no key filter can swallow it.
            return 0;
        default:
            break;
    }
    const QString t = event->text();
    if (t.isEmpty()) return 0;
    return static_cast<int16_t>(t.at(0).unicode());
}

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

QPointer<QWidget>& WaitWindowStore() {
    static QPointer<QWidget> window;
    return window;
}

bool& Repainting() {
    static bool inside = false;
    return inside;
}

QElapsedTimer& SincePaint() {
    static QElapsedTimer clock;
    return clock;
}

// How long a wait window may go unpainted while work runs on the window's thread.
constexpr qint64 kKeepPaintedMs = 100;

bool OnWindowThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

// Drops what could start work: the user's input (except on the wait window), timers, a window closed by
// the user. Input is taken off the window system's queue and dropped here rather than left queued, since
// left queued it would act as soon as the wait is over.
class PaintOnly : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override try {
        if (e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::Timer) return true;  // the timer stays armed and fires later
        return IsInput(e->type()) && !ForWaitWindow(o);
    } catch (...) {
        return ui::TellUnhandled();
    }

private:
    static bool ForWaitWindow(QObject* o) {
        QWidget* wait = WaitWindowStore();
        if (!wait || !o) return false;
        if (o->isWindowType()) return wait->windowHandle() == o;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        return w == wait || wait->isAncestorOf(w);
    }
    static bool IsInput(QEvent::Type t) {
        switch (t) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::TabletMove:
            case QEvent::InputMethod:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

void RepaintWindows() {
    if (!QCoreApplication::instance() || Repainting()) return;
    PaintOnly filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    Repainting() = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    // Updates asked for just now are painted now, not at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    Repainting() = false;
    QCoreApplication::instance()->removeEventFilter(&filter);
    SincePaint().start();
    if (!WaitWindowStore()) TellHeldMessages();
}

bool InsideRepaint() {
    return Repainting();
}

void SetWaitWindow(QWidget* window) {
    WaitWindowStore() = window;
    if (window)
        SincePaint().start();
    else
        TellHeldMessages();
}

QWidget* WaitWindow() {
    return WaitWindowStore();
}

std::function<QString()>& CountStore() {
    static std::function<QString()> count;
    return count;
}

WaitCount::WaitCount(std::function<QString()> text) : outer_(std::move(CountStore())) {
    CountStore() = std::move(text);
}

WaitCount::~WaitCount() {
    CountStore() = std::move(outer_);
}

void KeepPainted() {
    // Checked first: the statics below belong to the window thread.
    if (!OnWindowThread()) return;
    QWidget* wait = WaitWindowStore();
    if (!wait || Repainting()) return;
    if (SincePaint().isValid() && SincePaint().elapsed() < kKeepPaintedMs) return;
    if (CountStore())
        if (auto* line = wait->findChild<QLabel*>(QStringLiteral("lblMsg")))
            if (const QString text = CountStore()(); !text.isEmpty() && text != line->text())
                line->setText(text);
    wait->update();
    RepaintWindows();
}

void PaintWhenExposed(QWidget* window, int timeoutMs) {
    if (!window || Repainting()) return;
    QElapsedTimer clock;
    clock.start();
    // A window paints only once the window system has mapped and exposed it; painted before, nothing of it
    // reaches the screen until the event loop runs again.
    for (;;) {
        RepaintWindows();
        const QWindow* handle = window->windowHandle();
        if (!window->isVisible() || (handle && handle->isExposed()) || clock.elapsed() >= timeoutMs) break;
        QThread::msleep(2);
    }
    window->repaint();
    // What the window uncovered (the question just answered, a file dialog) repaints too.
    RepaintWindows();
}

void MakeUpDown(QScrollBar* bar, std::function<void(int)> onStep) {
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    ui::Connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, onStep](int action) {
        int step = 0;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                step = bar->singleStep();
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                step = -bar->singleStep();
                break;
            case QAbstractSlider::SliderPageStepSub:
                step = bar->pageStep();
                break;
            case QAbstractSlider::SliderPageStepAdd:
                step = -bar->pageStep();
                break;
            default:
                return;
        }
        // While this signal runs the bar has moved its position but not yet its value; the position set
        // here is the one that becomes the value.
        const qint64 next = std::clamp<qint64>(qint64(bar->value()) + step, bar->minimum(), bar->maximum());
        bar->setSliderPosition(static_cast<int>(next));
        if (onStep) onStep(step);
    });
}

int UpDownStep(double read, int step, int min, int max) {
    const double r = std::isnan(read) ? double(min) : std::nearbyint(read);
    const qint64 current = static_cast<qint64>(std::clamp(r, double(min), double(max)));
    return static_cast<int>(std::clamp<qint64>(current + step, min, max));
}

QIcon GlyphTile(const QString& glyph, uint32_t rgb, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(rgb));
    const qreal radius = size * 3 / 16.0;
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), radius, radius);
    QFont f = p.font();
    f.setPixelSize(size * 5 / 8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

}  // namespace ui
