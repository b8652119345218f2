#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ProgramTest.h"

namespace {
// Holds a lock the way another running program would.
struct HeldLock {
    explicit HeldLock(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT, 0644);
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    bool locked = false;
};
}  // namespace

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kaoqin.lock");
    {
        HeldLock other(path);
        ASSERT_TRUE(other.locked);
        EXPECT_FALSE(AcquireInstanceLock(path));
    }
    EXPECT_TRUE(AcquireInstanceLock(path));
    HeldLock after(path);
    EXPECT_FALSE(after.locked);
    ReleaseInstanceLock();
    // A lock file that cannot be made does not keep the program from starting.
    EXPECT_TRUE(AcquireInstanceLock(dir.filePath("no/such/folder/kaoqin.lock")));
    ReleaseInstanceLock();
}

TEST(SingleInstance, RealProgramEndsSilentlyWhileAnotherRuns) {
    const QString program = QDir(QStringLiteral(VORENTA_PROGRAM_DIR)).filePath("kaoqin");
    if (!QFile::exists(program)) GTEST_SKIP() << "the program is not built";
    // Either this test holds the workstation's lock or a running program does; both count as "another".
    HeldLock held(DefaultInstanceLockPath());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(15000);
    if (!finished) p.kill();
    ASSERT_TRUE(finished) << "the second program kept running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
