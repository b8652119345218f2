// The thread sanitizer, under the test programs' own suppressions and options, still reports a race whose
// one side runs in a handler Qt calls: a suppression that hid the program's own races there would fail this
// canary. Each race is planted in a program of its own (planted_races, on the same harness as the test
// programs), whose report is expected; the same accesses ordered must go unreported.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

constexpr const char* kNotThisBuild =
    "the planted races are looked for by the thread sanitizer only; this build has none "
    "(a build with -DVORENTA_SANITIZE=thread runs them)";

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

// Runs one planted test in its own program.
Ran RunPlanted(const QString& test) {
    QProcess child;
    child.start(QStringLiteral(PLANTED_RACES_PATH), {QStringLiteral("--gtest_filter=Planted.") + test});
    Ran ran;
    ran.finished = child.waitForFinished(180000);
    if (!ran.finished) child.kill(), child.waitForFinished();
    ran.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    ran.out = QString::fromUtf8(child.readAllStandardOutput());
    ran.err = QString::fromUtf8(child.readAllStandardError());
    return ran;
}

// Each planted race is reported as a data race between its own two sides, one in the guarded handler
// (ui::Guarded in ui/Guard.h, which every handler of the program's runs in), and fails its program.
TEST(ThreadCheckCanary, EachRacePlantedWithASideInAGuardedHandlerIsReported) {
    if (!kThreadSanitizer) GTEST_SKIP() << kNotThisBuild;
    const struct {
        const char* test;
        const char* memory;  // how the report names the memory raced on, or the freeing of it
    } cases[] = {
        {"RaceInAConnectSlot", "plantedInAConnectSlot"},
        {"RaceInAGuardTimer", "plantedInAGuardTimer"},
        {"RaceInADirectSlotOnTheWorker", "plantedInADirectSlot"},
        // Memory freed is named by no location, only by the stack that freed it.
        {"TextFreedOnAWorkerWhileTheWindowThreadReadsIt", "QString::~QString()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const Ran ran = RunPlanted(QString::fromLatin1(c.test));
        ASSERT_TRUE(ran.finished) << "the planted race never ended";
        EXPECT_TRUE(ran.out.contains(QStringLiteral("[       OK ] Planted.") + c.test))
            << "the planted race did not run:\n"
            << ran.out.toStdString();
        EXPECT_TRUE(ran.err.contains("WARNING: ThreadSanitizer: data race")) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(c.memory)) << ran.err.toStdString();
        // The symbolizer names a frame inlined into its caller by its member alone (operator()), so the
        // handler's frame is known by its file.
        EXPECT_TRUE(ran.err.contains("ui/Guard.h")) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Planted_%1_Test").arg(c.test))) << ran.err.toStdString();
        EXPECT_NE(ran.exitCode, 0) << "a report did not fail the program";
    }
}

// The control: the accesses of the first case, ordered, in the same kind of handler.
TEST(ThreadCheckCanary, TheSameAccessesOrderedGoUnreported) {
    if (!kThreadSanitizer) GTEST_SKIP() << kNotThisBuild;
    const Ran ran = RunPlanted(QStringLiteral("NoRaceInAConnectSlotOrderedByAnAcquire"));
    ASSERT_TRUE(ran.finished);
    EXPECT_TRUE(ran.out.contains("[  PASSED  ] 1 test")) << ran.out.toStdString();
    EXPECT_FALSE(ran.err.contains("ThreadSanitizer")) << ran.err.toStdString();
    EXPECT_EQ(ran.exitCode, 0);
}

}  // namespace
