#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>

class QIcon;
class QKeyEvent;
class QScrollBar;
class QWidget;

// Small helpers that stand in for the VB form runtime: twips, VB colour values, key codes, DoEvents.
namespace ui {

// Positions and sizes are given in twips (1/1440 inch); on the screen 15 twips make one pixel at 96 dpi.
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// A VB colour value: &H00BBGGRR, or &H800000nn for system colour nn.
QColor VbColor(uint32_t value);
// The VB value of an RGB colour (red in the low byte).
constexpr uint32_t RGB(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

// Background &HE0E0E0 that windows and frames get when they load.
constexpr uint32_t kLightGrey = 0xE0E0E0;
void SetBackColor(QWidget* widget, uint32_t value);

// A toolbar picture: one character in white on a rounded tile of colour rgb (0xRRGGBB), size pixels square.
QIcon GlyphTile(const QString& glyph, uint32_t rgb, int size);

// VB KeyDown key code of a key event (13 Enter, 27 Esc, 112.. F1.., 65.. letters, 48.. digits, 8 Backspace,
// 9 Tab, 46 Delete, 37..40 arrows); 0 for keys without one.
int16_t KeyCode(const QKeyEvent* event);
// VB KeyPress character code: the typed character's code, 8 for Backspace, 13 for Enter; 0 when the key
// types nothing, and for Tab and Shift+Tab, which move the focus instead.
int16_t KeyAscii(const QKeyEvent* event);

// Lets pending window messages run (VB DoEvents).
void DoEvents();

// Lets the windows repaint (what was uncovered, what changed) and nothing else: no timer runs and no window
// closes meanwhile, and the user's keys and clicks are dropped, so nothing typed or clicked while the
// program waits acts afterwards; only the wait window (SetWaitWindow) takes them, for its Cancel. A message
// asked for meanwhile is shown once the wait is over (MsgBox). For work that must not be entered again
// while it runs, such as a database call waiting for another workstation.
void RepaintWindows();
// True while RepaintWindows lets events through.
bool InsideRepaint();

// The window showing that the program waits, or none. While one is set, KeepPainted repaints, and it is
// the only window RepaintWindows lets take input. Setting none ends the wait: what was held back to be
// told is told once the event loop runs again.
void SetWaitWindow(QWidget* window);
QWidget* WaitWindow();

// For long work on the window's thread, called often (every few hundred rows, or by the database layer
// while a statement runs): while a wait window is up and it was painted longer ago than about a tenth of
// a second, it is painted again and the windows repaint (RepaintWindows). Does nothing otherwise, cheaply.
void KeepPainted();

// While it lives, what the wait window's second line (its label "lblMsg") says each time KeepPainted
// paints it: a count of the work that moves as the work goes on. An empty text leaves the line as it is.
// One made inside another's life takes its place until it goes.
class WaitCount {
public:
    explicit WaitCount(std::function<QString()> text);
    ~WaitCount();
    WaitCount(const WaitCount&) = delete;
    WaitCount& operator=(const WaitCount&) = delete;

private:
    std::function<QString()> outer_;
};

// Shows the window that has just been shown on the screen: the windows repaint until the window system
// has exposed it (at most timeoutMs), then it is painted, so the user sees it before the work starts.
void PaintWhenExposed(QWidget* window, int timeoutMs = 1000);

// Makes a vertical scroll bar serve as an up-down: the upper arrow counts up and the lower one down, the
// handle sits at the top for the maximum, and the wheel turns the same way. QScrollBar's upper arrow always
// steps towards the minimum (an inverted appearance moves only the handle), so the steps are mirrored.
// onStep, when given, is called with the step (+1 upper arrow, -1 lower arrow; a click beside the handle
// gives plus or minus the page step) for callers that step a box rather than follow the bar's value.
void MakeUpDown(QScrollBar* bar, std::function<void(int)> onStep = {});

// The number an up-down writes into its box after one step, from `read`, the box's number as a save reads
// it (BoxTextNumber, so a blank before it, a wide one too, changes nothing): a number outside min..max, however long, or none at all starts from the nearer end, so a
// step never turns it into some other value.
int UpDownStep(double read, int step, int min, int max);

}  // namespace ui
