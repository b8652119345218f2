// A backup that cannot be written whole: the file-size limit stands in for a disk that fills up.
#include <signal.h>
#include <sys/resource.h>

#include <QFileInfo>

#include "MaintTest.h"
#include "shell/modDataBase.h"

using namespace mainttest;
using testsupport::TestDbKey;

namespace {

class BackupLimit : public testsupport::DbTest {};

// The last piece of the copy is small enough to sit in a write buffer: its failure must still fail the
// backup, and the backup already there must stay as it was.
TEST_F(BackupLimit, ABackupCutShortFailsAndKeepsTheOldBackup) {
    const QString db = folder->DbPath();
    const QString target = folder->Path("b.BAK");
    // Grow the database to a little over 1 MiB, so the copy ends with a small piece after whole MiBs.
    conn.Execute("create table T_Pad(F_Data text)");
    int n = 0;
    while (QFileInfo(db).size() <= (1 << 20) + 4096) {
        conn.Execute(
            QStringLiteral("insert into T_Pad values('%1')").arg(QString(3000, QChar('a' + n % 26))));
        ++n;
    }
    const qint64 size = QFileInfo(db).size();
    ASSERT_LT(size % (1 << 20), 16384) << "the copy's last piece must be small";
    conn.Close();
    folder->WriteFile("b.BAK", "old backup");

    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit limit = before;
    limit.rlim_cur = static_cast<rlim_t>(size - 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const DbJobResult r = BackupDatabase(db, TestDbKey(), target);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.description,
              QStringLiteral("无法写入%1：文件超过了系统允许的大小。").arg(QDir::toNativeSeparators(target)));
    EXPECT_EQ(ReadAll(target), QByteArray("old backup"));
    EXPECT_EQ(QDir(folder->Root()).entryList({"b.BAK*"}, QDir::Files | QDir::Hidden), QStringList{"b.BAK"});
}

}  // namespace
