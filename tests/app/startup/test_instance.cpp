#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramTest.h"

namespace {

// Holds a lock the way another running program would; or, on a lock a program holds, finds it taken.
struct HeldLock {
    explicit HeldLock(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT, 0600);
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    bool locked = false;
};

// Sets an environment variable for the scope of a test (the test binary runs one test per process).
struct EnvVar {
    EnvVar(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    const char* name_;
    bool had_;
    QByteArray old_;
};

QString PrivateFolder(const QTemporaryDir& tmp, const QString& name, mode_t mode = 0700) {
    const QString path = tmp.filePath(name);
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// The real program started as one user of the machine: its own runtime, home and temporary folders.
class UserProgram {
public:
    UserProgram(const QString& program, const QString& userFolder) : runtime_(userFolder + "/run") {
        for (const char* sub : {"/run", "/home", "/tmp"}) QDir().mkpath(userFolder + sub);
        ::chmod(QFile::encodeName(runtime_).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime_);
        env.insert("HOME", userFolder + "/home");
        env.insert("TMPDIR", userFolder + "/tmp");
        env.remove("LD_LIBRARY_PATH");
        process.setProcessEnvironment(env);
        process.setProgram(program);
    }
    ~UserProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool Start() {
        process.start();
        return process.waitForStarted(10000);
    }
    // Waits until the program holds its instance lock (it got past its start into main), or has ended.
    bool HoldsItsLock() {
        const bool settled =
            QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning || LockTaken(); }, 20000);
        return settled && process.state() == QProcess::Running && LockTaken();
    }
    QString Runtime() const { return runtime_; }
    QProcess process;

private:
    bool LockTaken() const {
        for (const QString& name : QDir(runtime_).entryList({"kaoqin-*.lock"}, QDir::Files)) {
            HeldLock probe(QDir(runtime_).filePath(name));
            if (!probe.locked) return true;
        }
        return false;
    }
    QString runtime_;
};

QString BuiltProgram() {
    return QDir(QStringLiteral(VORENTA_PROGRAM_DIR)).filePath("kaoqin");
}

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
    // A lock file that cannot be made, or no lock at all, does not keep the program from starting.
    EXPECT_TRUE(AcquireInstanceLock(dir.filePath("no/such/folder/kaoqin.lock")));
    ReleaseInstanceLock();
    EXPECT_TRUE(AcquireInstanceLock(QString()));
}

TEST(SingleInstance, LockBelongsToOneUserAndOneProgramFolder) {
    QTemporaryDir tmp;
    const QString a = PrivateFolder(tmp, "progA", 0755), b = PrivateFolder(tmp, "progB", 0755);
    ASSERT_TRUE(QFile::link(a, tmp.filePath("linkA")));
    const QString runtime = PrivateFolder(tmp, "run");
    EnvVar tmpdir("TMPDIR", QFile::encodeName(PrivateFolder(tmp, "tmp", 01777)));
    {
        EnvVar xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString lockA = DefaultInstanceLockPath(a);
        EXPECT_EQ(QFileInfo(lockA).absolutePath(), runtime);
        EXPECT_NE(DefaultInstanceLockPath(b), lockA) << "another program folder starts on its own";
        EXPECT_EQ(DefaultInstanceLockPath(tmp.filePath("linkA")), lockA) << "the same folder by another name";
        // Another user: another runtime folder, another lock.
        EnvVar other("XDG_RUNTIME_DIR", QFile::encodeName(PrivateFolder(tmp, "run2")));
        EXPECT_NE(DefaultInstanceLockPath(a), lockA);
    }
    // Without a runtime folder of the user's own, a private folder in the temporary folder serves.
    for (const QByteArray& xdg : {QByteArray(), QFile::encodeName(PrivateFolder(tmp, "open", 0777))}) {
        EnvVar var("XDG_RUNTIME_DIR", xdg);
        const QString lock = DefaultInstanceLockPath(a);
        const QString own = tmp.filePath("tmp/vorenta-%1").arg(::getuid());
        EXPECT_EQ(QFileInfo(lock).absolutePath(), own);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // A folder of that name that is not the user's private one is not used.
    QDir(tmp.filePath("tmp")).removeRecursively();
    PrivateFolder(tmp, "tmp", 01777);
    ASSERT_TRUE(QFile::link(tmp.filePath("open"), tmp.filePath("tmp/vorenta-%1").arg(::getuid())));
    EnvVar none("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(DefaultInstanceLockPath(a), QString());
}

// Two users start the program from one folder at the same time; the same user starting it again from that
// folder ends at once, without a word.
TEST(SingleInstance, RealProgramRunsOncePerUserAndFolder) {
    if (!QFile::exists(BuiltProgram())) GTEST_SKIP() << "the program is not built";
    QTemporaryDir users;
    UserProgram first(BuiltProgram(), users.filePath("anna")), second(BuiltProgram(), users.filePath("bo"));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(first.HoldsItsLock()) << first.process.readAllStandardError().toStdString();
    EXPECT_TRUE(second.HoldsItsLock()) << second.process.readAllStandardError().toStdString();

    UserProgram again(BuiltProgram(), users.filePath("anna"));
    ASSERT_TRUE(again.Start());
    const bool finished = again.process.waitForFinished(15000);
    ASSERT_TRUE(finished) << "the second start by the same user kept running";
    EXPECT_EQ(again.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.process.exitCode(), 0);
    EXPECT_TRUE(again.process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(second.process.state(), QProcess::Running);
}

namespace {

// Puts the program folder's contents (program, libraries, Data, File, Pic) into `to`. The program and its
// libraries are hard-linked where the file system allows (fast), copied otherwise; data and settings are
// copied.
bool CopyProgramFolder(const QString& from, const QString& to) {
    const QDir src(from);
    if (!QDir().mkpath(to)) return false;
    QStringList binaries = src.entryList({"lib*.so"}, QDir::Files);
    binaries << "kaoqin";
    for (const QString& name : binaries) {
        const QString a = src.filePath(name), b = QDir(to).filePath(name);
        if (::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) != 0 &&
            !QFile::copy(a, b))
            return false;
    }
    for (const char* sub : {"Data", "File", "Pic"}) {
        QDirIterator it(src.filePath(sub), QDir::Files, QDirIterator::Subdirectories);
        QDir().mkpath(QDir(to).filePath(sub));
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(to).filePath(src.relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(file, target)) return false;
        }
    }
    return true;
}

// The files a running process has mapped (its program and libraries).
QStringList MappedFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList files;
    if (!maps.open(QIODevice::ReadOnly)) return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0) files << QString::fromUtf8(line.mid(slash));
    }
    files.removeDuplicates();
    return files;
}

// The files a running process holds open.
QStringList OpenFiles(qint64 pid) {
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        files << QFile::symLinkTarget(fds.filePath(fd));
    return files;
}

}  // namespace

// The program folder can be moved: a copy elsewhere starts and runs on its own libraries and its own
// database, whatever the build tree holds. The copy's mapped libraries are compared with the build tree's
// folder (a search path into the build tree would load them from there while it exists, and none at all
// once it is renamed).
TEST(ProgramFolder, ACopyElsewhereRunsOnItsOwnLibrariesAndData) {
    const QString built = QStringLiteral(VORENTA_PROGRAM_DIR);
    if (!QFile::exists(BuiltProgram())) GTEST_SKIP() << "the program is not built";
    QTemporaryDir tmp;
    const QString copy = QFileInfo(tmp.filePath("moved/app")).absoluteFilePath();
    ASSERT_TRUE(CopyProgramFolder(built, copy));

    UserProgram program(QDir(copy).filePath("kaoqin"), tmp.filePath("user"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.HoldsItsLock()) << program.process.readAllStandardError().toStdString();
    const qint64 pid = program.process.processId();

    const QStringList ours = QDir(built).entryList({"lib*.so"}, QDir::Files);
    ASSERT_FALSE(ours.isEmpty());
    QStringList loaded;
    for (const QString& file : MappedFiles(pid)) {
        EXPECT_FALSE(file.startsWith(QStringLiteral(VORENTA_BUILD_DIR) + "/")) << file.toStdString();
        if (ours.contains(QFileInfo(file).fileName())) {
            EXPECT_EQ(QFileInfo(file).absolutePath(), copy) << file.toStdString();
            loaded << QFileInfo(file).fileName();
        }
    }
    for (const char* lib : {"libtessort.so", "libhalvune.so", "libolvaster.so"})
        EXPECT_TRUE(loaded.contains(lib)) << lib;

    // It goes on to open the database of its own folder.
    const QString db = QDir(copy).filePath("Data/Pelkam.mdb");
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenFiles(pid).contains(db); }, 20000))
        << OpenFiles(pid).join(' ').toStdString();
    EXPECT_EQ(program.process.state(), QProcess::Running);
}
