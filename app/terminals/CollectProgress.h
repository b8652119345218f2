#pragma once

#include <QString>

class QWidget;

// The progress window (frmProg) as a collection drives it: shown with a caption and a range, moved, unloaded.
// The run blocks the event loop, so the bar is painted at once, but only when it visibly moves.
class CollectProgress {
public:
    void Show(const QString& caption, float max, QWidget* owner = nullptr);
    void Set(float value);
    void Close();

private:
    float max_ = 0;
    int shownPercent_ = -1;
};
