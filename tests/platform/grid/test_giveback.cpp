// Memory the program no longer uses goes back to the system without the window thread: the rows of a grid
// that went are freed on the releasing thread and their memory given back a while later, and what the
// window thread frees itself goes back on the allocator's own threads. The window thread goes on
// allocating meanwhile, as it does to paint; what the system sees of it shows that it neither gives memory
// back itself (no madvise or munmap call of its own) nor waits on a lock while another thread does (it is
// not found sleeping in futex).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <vector>

#include "grid/FlexGrid.h"
#include "support/GivingBackCalls.h"
#include "support/ResidentMemory.h"
#include "support/ThreadLooks.h"

namespace {

using testsupport::GivingBackCalls;
using testsupport::ResidentMb;
using testsupport::ThreadLooks;

// Allocates and frees blocks as painting does, a few kilobytes each and now and then a larger one, and lets
// the events through, until `done` (at most a minute, on however busy a machine).
bool AllocateUntil(const std::function<bool()>& done) {
    std::vector<std::unique_ptr<char[]>> blocks(64);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < 60000; ++round) {
        if (done()) return true;
        QApplication::processEvents();
        for (size_t i = 0; i < blocks.size(); ++i) {
            const size_t size = (round + i) % 16 == 0 ? 256 * 1024 : 2000 + 64 * i;
            blocks[i] = std::make_unique<char[]>(size);
            blocks[i][0] = 1;
        }
        for (auto& b : blocks) b.reset();
    }
    return done();
}

// Waits (at most half a minute: the system may count pages given back late on a busy machine) until the
// resident memory is below `mb`; what it was last.
double SettlesBelow(double mb) {
    double now = ResidentMb();
    QElapsedTimer settle;
    settle.start();
    while (now >= mb && settle.elapsed() < 30000) {
        QTest::qWait(50);
        now = ResidentMb();
    }
    return now;
}

// A grid of 200,000 rows of eight short texts each goes; its memory is given back while the window thread
// allocates. The window thread makes no call that gives memory back, and of the looks at it during the
// giving back (as many rounds as it takes to have a few dozen) it is found waiting on a lock in few: a
// giving back that held a lock the window thread's allocations need has it so in most.
TEST(GivingBack, TheMemoryOfAGridThatWentGoesBackWithoutTheWindowThreadWaitingForIt) {
    if (!grid::FlexGrid::GivesMemoryBack())
        GTEST_SKIP() << "built without jemalloc: memory is not given back";
    ASSERT_TRUE(GivingBackCalls::Watch());
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    ASSERT_TRUE(releaser);
    int during = 0, waiting = 0, rounds = 0;
    long calls = 0;
    for (; rounds < 5 && during < 40; ++rounds) {
        ASSERT_TRUE(releaser->waitForDone(60000));
        QApplication::processEvents();
        const int givenBefore = grid::FlexGrid::LastGiveBack().count;

        constexpr int kRows = 200000, kCols = 8;
        auto grid = std::make_unique<grid::FlexGrid>();
        {
            std::vector<std::vector<QString>> rows(kRows + 1);
            for (int r = 1; r <= kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    rows[r].push_back(QStringLiteral("第%1行第%2列").arg(r).arg(c));
            grid->Model()->Reset(kCols, std::move(rows));
        }
        const double filled = ResidentMb();
        const long callsBefore = GivingBackCalls::Count();
        std::vector<ThreadLooks::Look> looks;
        {
            ThreadLooks looking(testsupport::SystemThreadId());
            grid.reset();
            ASSERT_TRUE(AllocateUntil([&] { return grid::FlexGrid::LastGiveBack().count > givenBefore; }))
                << "the memory was never given back";
            looks = looking.Stop();
        }
        calls += GivingBackCalls::Count() - callsBefore;
        const grid::FlexGrid::GivenBack given = grid::FlexGrid::LastGiveBack();
        for (const ThreadLooks::Look& l : looks) {
            if (l.at < given.start || l.at > given.end) continue;
            ++during;
            waiting += ThreadLooks::WaitingOnALock(l);
        }
        ASSERT_TRUE(releaser->waitForDone(60000));
        const double after = SettlesBelow(filled - 100);
        EXPECT_LT(after, filled - 100) << "filled " << filled << " MB, after " << after << " MB";
    }
    EXPECT_EQ(calls, 0) << "the window thread gave memory back itself, in " << calls << " calls";
    ASSERT_GT(during, 0) << "the window thread was never looked at while the memory was given back";
    EXPECT_LT(waiting * 4, during) << "the window thread waited on a lock in " << waiting << " of the "
                                   << during << " looks at it while the memory was given back (" << rounds
                                   << " rounds)";
}

// Lets the events through until `done` (at most a minute, on however busy a machine).
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000) QTest::qWait(20);
    return done();
}

// A list of many rows is closed and its memory given back; later another list is refreshed, and the rows it
// replaced are freed and given back in turn. The releasing thread ends whenever it has nothing to do, as it
// does after a pause in the program, so each piece of work runs on a thread of its own: the freeing of one
// list and the giving back that followed the other are ordered by the hand-over alone, whatever their kinds.
// Built without jemalloc nothing goes back to the system, but the rounds are counted all the same.
TEST(GivingBack, AListClosedAndAnotherRefreshedLaterOnAnotherThreadAreEachFreedAndGivenBack) {
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    ASSERT_TRUE(releaser);
    ASSERT_TRUE(releaser->waitForDone(60000));
    struct Expiry {
        QThreadPool* pool;
        int was = pool->expiryTimeout();
        ~Expiry() { pool->setExpiryTimeout(was); }
    } expiry{releaser};
    releaser->setExpiryTimeout(0);

    constexpr int kRows = 25000, kCols = 4;
    const auto fill = [](grid::FlexGrid& g, const QString& what) {
        std::vector<std::vector<QString>> rows(kRows + 1);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                rows[r].push_back(QStringLiteral("%1第%2行第%3列").arg(what).arg(r).arg(c));
        g.Model()->Reset(kCols, std::move(rows));
    };
    auto closed = std::make_unique<grid::FlexGrid>();
    fill(*closed, QStringLiteral("关闭"));
    grid::FlexGrid refreshed;
    fill(refreshed, QStringLiteral("刷新前"));
    // Cells' texts, shared with the grids while they hold them.
    const QString closedCell = closed->TextMatrix(kRows, 1);
    const QString replacedCell = refreshed.TextMatrix(kRows, 1);
    ASSERT_FALSE(closedCell.isDetached());
    ASSERT_FALSE(replacedCell.isDetached());
    const int before = grid::FlexGrid::LastGiveBack().count;

    closed.reset();
    ASSERT_TRUE(WaitUntil([&] { return grid::FlexGrid::LastGiveBack().count > before; }))
        << "the memory of the list closed was never given back";
    EXPECT_TRUE(closedCell.isDetached()) << "the list closed was never freed";
    ASSERT_TRUE(releaser->waitForDone(60000));

    fill(refreshed, QStringLiteral("刷新后"));
    EXPECT_EQ(refreshed.TextMatrix(kRows, 1), QStringLiteral("刷新后第%1行第1列").arg(kRows));
    ASSERT_TRUE(WaitUntil([&] { return grid::FlexGrid::LastGiveBack().count > before + 1; }))
        << "the memory of the rows the refresh replaced was never given back";
    EXPECT_TRUE(replacedCell.isDetached()) << "the rows the refresh replaced were never freed";
    ASSERT_TRUE(releaser->waitForDone(60000));
}

// Half a gigabyte of small blocks, as a list's fill leaves behind, freed on the window thread, which goes
// on allocating as a printout does: the memory goes back to the system, and the window thread is never
// seen giving it back (no madvise or munmap call of its own). It would be where the allocator's own threads
// had not been started with the program: there every thread gives back what is due as it allocates.
TEST(GivingBack, WhatTheWindowThreadFreesGoesBackWithoutIt) {
    if (!grid::FlexGrid::GivesMemoryBack())
        GTEST_SKIP() << "built without jemalloc: memory is not given back";
    ASSERT_TRUE(GivingBackCalls::Watch());
    double filled = 0;
    {
        std::vector<std::unique_ptr<char[]>> many(500000);
        for (auto& block : many) {
            block = std::make_unique<char[]>(1000);
            block[0] = 1;
            block[999] = 1;
        }
        filled = ResidentMb();
    }
    const long callsBefore = GivingBackCalls::Count();
    const bool given = AllocateUntil([&] { return ResidentMb() < filled - 300; });
    const long calls = GivingBackCalls::Count() - callsBefore;
    EXPECT_TRUE(given) << "filled " << filled << " MB, now " << ResidentMb() << " MB";
    EXPECT_EQ(calls, 0) << "the window thread gave memory back itself, in " << calls << " calls";
}

}  // namespace
