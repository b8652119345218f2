/*
 * Drives the shared progress window: Show loads and resets it, Set moves the bar, Close unloads
 * it. Set does nothing once the window is unloaded.
 */
#include "terminals/CollectProgress.h"

#include <QLabel>
#include <QProgressBar>

#include "shell/frmProg.h"

void CollectProgress::Show(const QString& caption, float max, QWidget* owner) {
    frmProg* p = frmProg::Load(owner);
    p->Label1()->setText(caption);
    p->show();
    p->SetMin(0);
    p->SetMax(max);
    p->SetValue(0);
    max_ = max;
    shownPercent_ = 0;
    p->repaint();
}

void CollectProgress::Set(float value) {
    if (!frmProg::IsLoaded()) return;
    frmProg* p = frmProg::Load();
    p->SetValue(value);
    // Whole percent of max_; e.g. value 3 of 200 gives 1, so the repaint waits for visible
    // movement. A zero max_ gives 0.
    const int percent = max_ > 0 ? static_cast<int>(value * 100 / max_) : 0;
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        p->ProgressBar1()->repaint();
    }
}

void CollectProgress::Close() {
    frmProg::Unload();
}
