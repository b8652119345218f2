#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>

#include "WaitPaints.h"
#include "ui/MsgBox.h"

// One piece of work as the user sees it (a refresh, a deletion, closing a window): how long it took, and
// the longest stretch in which the wait window was not painted (nothing told, nothing moving), counted from
// the answered question when the work asks one, from the start otherwise, to the end. Every message box
// meanwhile is answered yes and kept. A benchmark using it puts tests/support on its include path, for the
// program tests' wait-window recorder.
struct PaintedWork {
    double seconds = 0;    // from the start to the end, the events it left queued included
    double unpainted = 0;  // the longest stretch without a paint of the wait window
    double unpaintedFrom = 0;  // where it began, in seconds after the answered question (or the start)
    double standing = 0;       // the longest stretch in which the second line showed no new text (a count)
    int frames = 0;        // paints of the wait window meanwhile
    int slow = 0;          // stretches between them longer than 0.15 s
    QStringList prompts;   // every message box, the question first
    QStringList shown;     // the wait window's second lines as they were painted
};

inline PaintedWork TimePaintedWork(const std::function<void()>& start) {
    PaintedWork out;
    testsupport::WaitPaints wait;
    qint64 answeredAt = -1;
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
        if (answeredAt < 0) answeredAt = wait.Now();
        out.prompts << call.prompt;
        return ui::vbYes;
    });
    QElapsedTimer clock;
    clock.start();
    start();
    const qint64 end = wait.Now();
    QApplication::processEvents();
    out.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ui::SetMsgBoxHandler(before);
    const qint64 from = std::max<qint64>(answeredAt, 0);
    out.unpainted = static_cast<double>(wait.LongestUnpainted(from, end)) / 1e3;
    out.standing = static_cast<double>(wait.LongestStanding(from, end)) / 1e3;
    qint64 last = from, longest = -1;
    const auto stretch = [&](qint64 to) {
        if (to - last > 150) ++out.slow;
        if (to - last > longest) {
            longest = to - last;
            out.unpaintedFrom = static_cast<double>(last - from) / 1e3;
        }
    };
    for (qint64 at : wait.paintedAt) {
        if (at < from || at > end) continue;
        ++out.frames;
        stretch(at);
        last = at;
    }
    stretch(end);
    out.shown = wait.shown;
    return out;
}
