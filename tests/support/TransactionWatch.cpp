#include "support/TransactionWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "ui/MsgBox.h"

namespace testsupport {

namespace {

std::vector<TransactionProbe>& Probes() {
    static std::vector<TransactionProbe> p;
    return p;
}

int& Paused() {
    static int n = 0;
    return n;
}

QStringList& Failures() {
    static QStringList f;
    return f;
}

void Check(const QString& what) {
    if (Paused() > 0) return;
    for (const auto& inTransaction : Probes()) {
        if (!inTransaction || !inTransaction()) continue;
        Failures().append(what);
        ADD_FAILURE() << "shown while a transaction is open: " << what.toStdString();
        return;
    }
}

// Modal windows other than message boxes (forms run with exec(), file dialogs) as they are shown. The
// wait window is modal too, but it asks nothing: it shows progress while the work runs.
class ModalWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal() && w->objectName() != QLatin1String("frmMsg"))
                Check(QStringLiteral("window \"%1\" (%2)").arg(w->windowTitle(), w->objectName()));
        }
        return false;
    }
};

}  // namespace

void WatchTransactions(TransactionProbe probe) {
    Probes().push_back(std::move(probe));
}

void InstallTransactionWatch() {
    ui::SetOpeningCheck([](const QString& what) { Check(QStringLiteral("message \"%1\"").arg(what)); });
    // Owned by the application object, which ends with the test program.
    static ModalWatch* watch = [] {
        auto* w = new ModalWatch;
        w->setParent(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    (void)watch;
}

TransactionWatchPause::TransactionWatchPause() {
    ++Paused();
}

TransactionWatchPause::~TransactionWatchPause() {
    --Paused();
}

QStringList TakeTransactionWatchFailures() {
    QStringList f;
    f.swap(Failures());
    return f;
}

}  // namespace testsupport
