#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>

#include "shell/frmMsg.h"

// Records the first line of the wait window each time it is shown while alive.
class WaitWatch : public QObject {
public:
    WaitWatch() { qApp->installEventFilter(this); }
    ~WaitWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<frmMsg*>(o)) shown << w->lblStatic()->text();
        return false;
    }
    QStringList shown;
};
