#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>

#include "shell/frmMsg.h"

namespace testsupport {

// Records the second line of the program's wait window each time it is painted while alive, so a caller
// sees what a user saw during a long piece of work (a text set and replaced before any paint is not seen).
// Header only: it needs the program's wait window, which only the program's own tests and benchmarks link.
class WaitPaints : public QObject {
public:
    WaitPaints() { qApp->installEventFilter(this); }
    ~WaitPaints() override { qApp->removeEventFilter(this); }
    WaitPaints(const WaitPaints&) = delete;
    WaitPaints& operator=(const WaitPaints&) = delete;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && frmMsg::IsLoaded() && o == frmMsg::Load()->lblMsg()) {
            const QString text = frmMsg::Load()->lblMsg()->text();
            if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text)) shown << text;
        }
        return false;
    }
    QStringList shown;
};

}  // namespace testsupport
