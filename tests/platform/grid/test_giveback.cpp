// A grid of many rows that goes has its rows freed on the releasing thread, and a while later the memory
// they held given back to the system. The window thread goes on allocating meanwhile, as it does to paint,
// and never waits for the giving back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <vector>

#include "grid/FlexGrid.h"
#include "support/ResidentMemory.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ResidentMb;

// A grid of 200,000 rows of eight short texts each goes. While its memory is given back, the window thread
// allocates blocks of a few kilobytes, as painting does, and its rounds of allocations go on ending: none
// waits for the giving back to end. Afterwards the memory the rows held is back with the system.
TEST(GivingBack, TheMemoryOfAGridThatWentGoesBackWhileTheWindowThreadGoesOnAllocating) {
    if (!grid::FlexGrid::GivesMemoryBack()) GTEST_SKIP() << "built without jemalloc: memory is not given back";
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    ASSERT_TRUE(releaser);
    ASSERT_TRUE(releaser->waitForDone(30000));
    QApplication::processEvents();
    const int givenBefore = grid::FlexGrid::LastGiveBack().count;

    constexpr int kRows = 200000, kCols = 8;
    auto grid = std::make_unique<grid::FlexGrid>();
    {
        std::vector<std::vector<QString>> rows(kRows + 1);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c) rows[r].push_back(QStringLiteral("第%1行第%2列").arg(r).arg(c));
        grid->Model()->Reset(kCols, std::move(rows));
    }
    const double filled = ResidentMb();
    grid.reset();

    // When each round of allocations ended, until the memory has been given back.
    std::vector<Clock::time_point> ended;
    ended.reserve(1 << 20);
    qint64 longestNs = 0;
    std::vector<std::unique_ptr<char[]>> blocks(64);
    QElapsedTimer clock;
    clock.start();
    while (grid::FlexGrid::LastGiveBack().count == givenBefore && clock.elapsed() < 20000) {
        QApplication::processEvents();
        QElapsedTimer round;
        round.start();
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i] = std::make_unique<char[]>(2000 + 64 * i);
            blocks[i][0] = 1;
        }
        for (auto& b : blocks) b.reset();
        ended.push_back(Clock::now());
        longestNs = std::max(longestNs, round.nsecsElapsed());
    }
    const grid::FlexGrid::GivenBack given = grid::FlexGrid::LastGiveBack();
    ASSERT_GT(given.count, givenBefore) << "the memory was never given back";
    ASSERT_TRUE(releaser->waitForDone(30000));
    // The system may count the pages given back a moment late on a busy machine; a grid's memory that was
    // not given back stays counted.
    double after = ResidentMb();
    QElapsedTimer settle;
    settle.start();
    while (after >= filled - 100 && settle.elapsed() < 3000) {
        QTest::qWait(50);
        after = ResidentMb();
    }
    EXPECT_LT(after, filled - 100) << "filled " << filled << " MB, after " << after << " MB";
    // The longest stretch of the giving back in which no round ended.
    double stuckMs = 0;
    Clock::time_point last = given.start;
    int during = 0;
    for (Clock::time_point t : ended) {
        if (t <= given.start || t >= given.end) continue;
        ++during;
        stuckMs = std::max(stuckMs, std::chrono::duration<double, std::milli>(t - last).count());
        last = t;
    }
    stuckMs = std::max(stuckMs, std::chrono::duration<double, std::milli>(given.end - last).count());
    const double givingMs = std::chrono::duration<double, std::milli>(given.end - given.start).count();
    // A round takes a few microseconds: a window thread waiting for the giving back would see none end for
    // most of it. A stretch within a frame is no wait a user sees, and on a busy machine the scheduler alone
    // makes one of a few milliseconds.
    constexpr double kFrameMs = 1000.0 / 60;
    if (stuckMs > kFrameMs) {
        EXPECT_LT(stuckMs, givingMs / 2) << "no allocation of the window thread ended for " << stuckMs
                                         << " ms of the " << givingMs << " ms giving back";
    }
    EXPECT_LT(longestNs, 40'000'000) << "the window thread waited " << longestNs / 1e6 << " ms to allocate";
}

}  // namespace
