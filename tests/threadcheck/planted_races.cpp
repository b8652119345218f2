// Races planted where one side runs in a handler Qt calls, each a test of its own, for the canary
// (test_canary.cpp) to run one at a time under the thread sanitizer and expect its report; and the control,
// the same two accesses ordered, which must go unreported. Each side waits for the other through a relaxed
// atomic, which orders nothing for the sanitizer: the accesses come one after the other in time, never at
// once, and are still unordered for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <thread>

#include "ui/Guard.h"

namespace {

// Each written or read on both sides; the report names the one of its case.
int plantedInAConnectSlot = 0;
int plantedInAGuardTimer = 0;
int plantedInADirectSlot = 0;
int orderedInAConnectSlot = 0;
QString* plantedText = nullptr;

// Lets the window thread's events through until `done`.
void RunUntil(const std::atomic<bool>& done) {
    while (!done.load(std::memory_order_relaxed)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WaitFor(const std::atomic<bool>& done, std::memory_order order = std::memory_order_relaxed) {
    while (!done.load(order)) std::this_thread::yield();
}

// The slot of a timer connected through ui::Connect writes; then a worker writes.
TEST(Planted, RaceInAConnectSlot) {
    std::atomic<bool> written{false};
    std::thread worker([&] {
        WaitFor(written);
        ++plantedInAConnectSlot;
    });
    QTimer timer;
    ui::Connect(&timer, &QTimer::timeout, &timer, [&] {
        timer.stop();
        ++plantedInAConnectSlot;
        written.store(true, std::memory_order_relaxed);
    });
    timer.start(0);
    RunUntil(written);
    worker.join();
}

// A single-shot timer's callable, guarded by ui::Guard, writes; then a worker writes.
TEST(Planted, RaceInAGuardTimer) {
    std::atomic<bool> written{false};
    std::thread worker([&] {
        WaitFor(written);
        ++plantedInAGuardTimer;
    });
    QTimer::singleShot(0, qApp, ui::Guard([&] {
                           ++plantedInAGuardTimer;
                           written.store(true, std::memory_order_relaxed);
                       }));
    RunUntil(written);
    worker.join();
}

// On the worker, a slot connected directly (so called on the worker) writes; then the window thread writes.
TEST(Planted, RaceInADirectSlotOnTheWorker) {
    std::atomic<bool> written{false};
    std::thread worker([&] {
        QObject sender;
        ui::Connect(
            &sender, &QObject::objectNameChanged, &sender, [] { ++plantedInADirectSlot; },
            Qt::DirectConnection);
        sender.setObjectName(QStringLiteral("工作线程"));
        written.store(true, std::memory_order_relaxed);
    });
    WaitFor(written);
    ++plantedInADirectSlot;
    worker.join();
}

// A timer's slot on the window thread reads a text; then a worker frees it.
TEST(Planted, TextFreedOnAWorkerWhileTheWindowThreadReadsIt) {
    plantedText = new QString(QStringLiteral("窗口线程读着的文字").repeated(8));
    std::atomic<bool> read{false};
    std::thread worker([&] {
        WaitFor(read);
        delete plantedText;
    });
    qsizetype length = 0;
    QTimer timer;
    ui::Connect(&timer, &QTimer::timeout, &timer, [&] {
        timer.stop();
        length = plantedText->size() + plantedText->at(0).unicode();
        read.store(true, std::memory_order_relaxed);
    });
    timer.start(0);
    RunUntil(read);
    worker.join();
    EXPECT_GT(length, 0);
}

// The control: the accesses of the first race, the worker's ordered after the slot's by a release and an
// acquire.
TEST(Planted, NoRaceInAConnectSlotOrderedByAnAcquire) {
    std::atomic<bool> written{false};
    std::thread worker([&] {
        WaitFor(written, std::memory_order_acquire);
        ++orderedInAConnectSlot;
    });
    QTimer timer;
    ui::Connect(&timer, &QTimer::timeout, &timer, [&] {
        timer.stop();
        ++orderedInAConnectSlot;
        written.store(true, std::memory_order_release);
    });
    timer.start(0);
    RunUntil(written);
    worker.join();
    EXPECT_EQ(orderedInAConnectSlot, 2);
}

}  // namespace
