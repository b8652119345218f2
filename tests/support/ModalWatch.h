#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace testsupport {

// Closes every modal window that opens while it lives and names it: for keys and buttons that must open
// none (an editor opened by mistake would otherwise block the test in its exec()).
struct ModalWatch {
    ModalWatch() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        });
        timer.start();
    }
    QTimer timer;
    QStringList opened;
};

}  // namespace testsupport
