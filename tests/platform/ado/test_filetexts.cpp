// The database file's own failures on a save reach every caller in the program's words: a full disk, a
// file the user may not write, a journal that cannot be made beside it, a file that cannot be opened.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "support/TestFolder.h"

namespace {

using testsupport::DbTest;

const uid_t kNobody = 65534;

// The text of the ado::Error that step raises ("" when it raises none). Root ignores file permissions, so
// when run as root the step runs in a child process under an unprivileged account, as a clerk would.
QString ErrorOf(const std::function<void()>& step) {
    const auto text = [&] {
        try {
            step();
        } catch (const ado::Error& e) {
            return e.Description;
        }
        return QString();
    };
    if (::getuid() != 0) return text();
    int fds[2];
    if (::pipe(fds) != 0) return QStringLiteral("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QByteArray out;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            out = "setuid";
        else
            out = text().toUtf8();
        if (::write(fds[1], out.constData(), static_cast<size_t>(out.size())) < 0) _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<int>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(out);
}

class FileTexts : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn.Close();
        db = folder->DbPath();
        data = QFileInfo(db).absolutePath();
        // The program folder is open to the other account, as a shared installation is.
        for (QString dir = data; dir.startsWith(folder->Root()); dir = QFileInfo(dir).absolutePath()) {
            ::chmod(QFile::encodeName(dir).constData(), 0755);
            if (dir == folder->Root()) break;
        }
    }
    void Mode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }
    QString Save() {
        return ErrorOf([&] {
            ado::Connection c;
            c.Open(db, testsupport::TestDbKey(), 500, ado::Connection::Mark::None);
            c.Execute("insert into T_Dept(F_ID,F_Name) values(7,'新部门')");
        });
    }
    int Depts() {
        ado::Connection c;
        c.Open(db, testsupport::TestDbKey(), 500, ado::Connection::Mark::None);
        ado::Recordset rs;
        rs.Open("select count(*) from T_Dept", c);
        return rs.Field(0).toInt();
    }
    QString db, data;
};

TEST_F(FileTexts, AFullDiskIsToldInChinese) {
    // The file may grow no further: SQLite's own "database or disk is full".
    conn.Open(db, testsupport::TestDbKey());
    conn.ExecuteNative("PRAGMA max_page_count=1");
    ado::Recordset rs;
    rs.Open("select count(*) from sqlite_master", conn);
    try {
        for (int i = 1; i < 2000; ++i)
            conn.Execute(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(%1,'部门%1部门%1部门%1')").arg(i));
        FAIL() << "the file grew";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("磁盘空间不足，数据没有写入数据库文件%1。").arg(QDir::toNativeSeparators(db)));
        EXPECT_EQ(e.Number, ado::hr::Fail);
        EXPECT_FALSE(e.Text().contains(testsupport::TestDbKey()));
    }
    // The same text inside a transaction, as the program's saves run.
    try {
        ado::Transaction t(conn);
        for (int i = 5000; i < 7000; ++i)
            conn.Execute(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(%1,'部门%1部门%1部门%1')").arg(i));
        t.Commit();
        FAIL() << "the file grew";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.Description.startsWith(QStringLiteral("磁盘空间不足"))) << e.Description.toStdString();
    }
}

// A file the user may not write, a folder where the journal cannot be made, a file that cannot be opened:
// each save says which, in Chinese, and nothing is stored.
TEST_F(FileTexts, ReadOnlyUnwritableFolderAndUnopenableFilesAreToldInChinese) {
    const QString file = QDir::toNativeSeparators(db);
    Mode(db, 0444);  // read, never written
    Mode(data, 0777);
    EXPECT_EQ(Save(), QStringLiteral("无法写入数据库文件%1：没有写入权限。").arg(file));
    Mode(db, 0666);
    Mode(data, 0555);  // the file may be written, its folder takes no journal
    EXPECT_EQ(Save(), QStringLiteral("无法在文件夹%1中建立数据库的日志文件：没有写入权限。")
                          .arg(QDir::toNativeSeparators(data)));
    Mode(data, 0777);
    Mode(db, 0000);  // not even readable
    EXPECT_EQ(Save(), QStringLiteral("无法打开数据库文件%1：没有访问权限。").arg(file));
    Mode(db, 0644);
    Mode(data, 0755);
    EXPECT_EQ(Depts(), 0) << "nothing was stored";
}

}  // namespace

namespace {

// Overwrites one page-sized stretch in the middle of the file, as a failing disk or a copy cut short would.
void DamageMiddle(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(f.size() / 2 / 4096 * 4096));
    ASSERT_EQ(f.write(QByteArray(4096, 'x')), 4096);
    f.close();
}

}  // namespace

// A write the system refuses (here: beyond the file-size limit) and a damaged page: each save and read says
// so in Chinese and names the file, as the full disk does; nothing of the refused save is stored.
TEST_F(FileTexts, AFailedFileWriteAndADamagedFileAreToldInChinese) {
    const QString file = QDir::toNativeSeparators(db);
    auto insert = [&](int from, int to) {
        ado::Transaction t(conn);
        for (int i = from; i < to; ++i)
            conn.Execute(
                QStringLiteral("insert into T_Dept(F_ID,F_Name) values(%1,'部门%1部门%1部门%1')").arg(i));
        t.Commit();
    };
    conn.Open(db, testsupport::TestDbKey());
    insert(1, 3000);
    {
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
        struct rlimit was {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
        struct rlimit limit = was;
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(db).size());
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString text;
        try {
            insert(5000, 9000);
        } catch (const ado::Error& e) {
            text = e.Description;
            EXPECT_TRUE(e.File);
        }
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_EQ(text, QStringLiteral("读写数据库文件%1时出错：文件超过了系统允许的大小。").arg(file));
    }
    conn.Close();
    EXPECT_EQ(Depts(), 2999) << "the refused save stored nothing";

    DamageMiddle(db);
    ado::Connection c;
    c.Open(db, testsupport::TestDbKey(), 500, ado::Connection::Mark::None);
    const QString damaged = QStringLiteral("数据库文件%1已损坏，其中的数据无法读取。").arg(file);
    try {
        ado::Recordset rs;
        rs.Open("select * from T_Dept", c);
        ADD_FAILURE() << "the damaged page was read";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, damaged);
        EXPECT_TRUE(e.File);
    }
    try {
        c.Execute("update T_Dept set F_Name='改名' where F_ID>0");
        ADD_FAILURE() << "the damaged file was written";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, damaged);
        EXPECT_TRUE(e.File);
    }
    // A refused row is a failure of the data, not of the file, though its number is the same.
    try {
        c.Execute("insert into T_Dept(F_ID,F_Name) values(1,'重复')");
        ADD_FAILURE() << "a second row with the same key";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::Fail);
        EXPECT_FALSE(e.File) << e.Description.toStdString();
    }
}
