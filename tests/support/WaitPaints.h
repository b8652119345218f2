#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "shell/frmMsg.h"

namespace testsupport {

// Records the second line of the program's wait window each time it is painted while alive, so a caller
// sees what a user saw during a long piece of work (a text set and replaced before any paint is not seen),
// and when the window was painted at all, so a caller can tell how long the user saw nothing move.
// Header only: it needs the program's wait window, which only the program's own tests and benchmarks link.
// Its times are in milliseconds of `now`: by default the wall clock since it was made; a test gives it the
// work done (testsupport::WorkMs), which a busy machine does not stretch.
class WaitPaints : public QObject {
public:
    explicit WaitPaints(std::function<qint64()> now = {}) : now_(std::move(now)) {
        clock_.start();
        if (!now_) now_ = [this] { return clock_.elapsed(); };
        qApp->installEventFilter(this);
    }
    ~WaitPaints() override { qApp->removeEventFilter(this); }
    WaitPaints(const WaitPaints&) = delete;
    WaitPaints& operator=(const WaitPaints&) = delete;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !frmMsg::IsLoaded()) return false;
        frmMsg* w = frmMsg::Load();
        const qint64 now = now_();
        if (o == w || (o->isWidgetType() && w->isAncestorOf(static_cast<QWidget*>(o))))
            if (paintedAt.empty() || paintedAt.back() != now) paintedAt.push_back(now);
        if (o == w->lblMsg()) {
            const QString text = w->lblMsg()->text();
            if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text)) {
                shown << text;
                shownAt.push_back(now);
            }
        }
        return false;
    }
    // Milliseconds on this recorder's clock.
    qint64 Now() const { return now_(); }
    // The longest time between from and to (on this recorder's clock) in which the wait window was not
    // painted: before its first paint, between two paints, after its last.
    qint64 LongestUnpainted(qint64 from, qint64 to) const { return LongestGap(paintedAt, from, to); }

    // The longest time between from and to in which the second line showed no new text: before the first
    // text shown after from, between two, after the last.
    qint64 LongestStanding(qint64 from, qint64 to) const { return LongestGap(shownAt, from, to); }

    // Empty when the texts shown are a deletion's progress from its start: "已删除 n / total 条记录" with n
    // rising from 0 to `last`; otherwise what is wrong with them.
    QString DeletionProgress(int total, int last) const {
        const QString of = QStringLiteral(" / %1 条记录").arg(total);
        int before = -1;
        for (const QString& text : shown) {
            bool ok = text.startsWith(QStringLiteral("已删除 ")) && text.endsWith(of);
            const int n = ok ? text.mid(4, text.size() - 4 - of.size()).toInt(&ok) : -1;
            if (!ok || n <= before || (before < 0 && n != 0)) return QStringLiteral("out of step: ") + text;
            before = n;
        }
        return before == last ? QString() : QStringLiteral("ends at %1: ").arg(before) + shown.join(" | ");
    }

    QStringList shown;
    std::vector<qint64> shownAt;    // when each text of shown was first painted
    std::vector<qint64> paintedAt;  // every paint of the wait window or a part of it

private:
    // The longest time between from and to with none of the moments `at` in it: before the first, between
    // two, after the last.
    static qint64 LongestGap(const std::vector<qint64>& at, qint64 from, qint64 to) {
        qint64 longest = 0, last = from;
        for (qint64 t : at) {
            if (t < from || t > to) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, to - last);
    }

    QElapsedTimer clock_;
    std::function<qint64()> now_;
};

}  // namespace testsupport
