// Clearing, initialising, repair and restore show the wait window from the moment they start and keep it
// painted while they run; their outcome stays as it was.
#include <sqlite3.h>

#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "MaintTest.h"
#include "mkdb/MakeDatabase.h"
#include "shell/frmClear.h"
#include "shell/frmMBet.h"
#include "shell/frmMsg.h"
#include "shell/frmResto.h"
#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/Widgets.h"
#include "support/WorkClock.h"
#include "ui/DateBox.h"

using namespace mainttest;
using testsupport::requireChild;

namespace {

// Each paint of the wait window's second line: its text, whether the job's scratch file was there (the
// job was half way) and how many messages had been shown by then. And each paint of either line, with the
// work done by then (testsupport::WorkMs), both lines and whether the job was half way, as `frames`.
class Paints : public QObject {
public:
    Paints(std::function<bool()> halfWay, const testsupport::MsgBoxRecorder& boxes)
        : halfWay_(std::move(halfWay)), boxes_(boxes) {
        qApp->installEventFilter(this);
    }
    ~Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !frmMsg::IsLoaded()) return false;
        const frmMsg* w = frmMsg::Load();
        if (o == w->lblMsg() || o == w->lblStatic())
            frames << Frame{testsupport::WorkMs(), w->lblStatic()->text(), w->lblMsg()->text(),
                            halfWay_ && halfWay_()};
        if (o == w->lblMsg()) {
            const QString text = w->lblMsg()->text();
            if (!text.isEmpty())
                shown << Paint{text, w->lblStatic()->text(), halfWay_ && halfWay_(), boxes_.Count()};
        }
        return false;
    }
    struct Frame {
        qint64 ms;  // of work
        QString first, second;
        bool halfWay;
    };
    QList<Frame> frames;
    struct Paint {
        QString text;
        QString first;  // the window's first line
        bool halfWay;
        int boxes;
    };
    QList<Paint> shown;

private:
    std::function<bool()> halfWay_;
    const testsupport::MsgBoxRecorder& boxes_;
};

// The first line of a job's wait window: what it does, with its time so far once it runs.
bool IsFirstLine(const QString& line, const QString& what) {
    return line == what ||
           QRegularExpression(
               QStringLiteral("^%1（已用 \\d+\\.\\d 秒）$").arg(QRegularExpression::escape(what)))
               .match(line)
               .hasMatch();
}

// Every statement the program's connection finishes, with whether the wait window showed meanwhile. The
// statements run on the job's thread.
class Statements {
public:
    explicit Statements(ado::Connection& conn) : conn_(conn) {
        sqlite3_trace_v2(conn_.Handle(), SQLITE_TRACE_PROFILE, &Statements::Trace, this);
    }
    ~Statements() {
        if (conn_.Handle()) sqlite3_trace_v2(conn_.Handle(), 0, nullptr, nullptr);
    }
    int writes = 0;
    std::atomic<int> unshownWrites{0};

private:
    static int Trace(unsigned, void* self, void* statement, void*) {
        auto* me = static_cast<Statements*>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).trimmed();
        if (sql.startsWith("delete", Qt::CaseInsensitive)) {
            ++me->writes;
            if (!frmMsg::IsLoaded() || !frmMsg::Load()->isVisible()) ++me->unshownWrites;
        }
        return 0;
    }
    ado::Connection& conn_;
};

class JobWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // A large daily table: 300 employees over 333 days of 2024.
        gConn->ExecuteNative(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<99899) "
            "INSERT INTO T_KQ(F_EmpID,F_Date) "
            "SELECT printf('%04d',i%300),date('2024-01-01','+'||(i/300)||' days') FROM n");
        AddEmployee(*gConn, "0001", "张三");
    }
    // What another connection reads.
    QString Count(const QString& sql) {
        ado::Connection observer;
        observer.Open(folder.DbPath(), testsupport::TestDbKey());
        return Column(observer, sql).value(0);
    }
    static void ExpectSteps(const QList<Paints::Paint>& shown, const QString& first, int total) {
        ASSERT_FALSE(shown.isEmpty()) << "no wait window";
        const QRegularExpression step(QStringLiteral("^第 (\\d) / %1 步：").arg(total));
        int last = 0;
        for (const Paints::Paint& p : shown) {
            EXPECT_TRUE(IsFirstLine(p.first, first)) << p.first.toStdString();
            const QRegularExpressionMatch m = step.match(p.text);
            ASSERT_TRUE(m.hasMatch()) << p.text.toStdString();
            EXPECT_GE(m.captured(1).toInt(), last);
            last = m.captured(1).toInt();
            EXPECT_EQ(p.boxes, 1) << "painted after the outcome";
        }
    }
};

}  // namespace

TEST_F(JobWindowTest, ClearingAndInitialisingRunEveryDeletionUnderTheWaitWindowCountingTheTables) {
    struct Case {
        const char* button;
        QString first;  // the wait window's first line
        int tables;
        QString done;
        QString kqLeft;
    } cases[] = {
        {"cmdCur", "正在清除数据，请稍候...", 12, "清除数据成功！", QString::number(99900 - 31 * 300)},
        {"cmdIni", "正在初始化数据库，请稍候...", 21, "初始化数据成功！", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        frmClear clear;
        requireChild<ui::DateBox>(&clear, "dtDate_0")->setDate(QDate(2024, 3, 1));
        requireChild<ui::DateBox>(&clear, "dtDate_1")->setDate(QDate(2024, 3, 31));
        boxes.Clear();
        boxes.Answer(ui::vbOK);
        Statements statements(*gConn);
        Paints paints({}, boxes);
        requireChild<QPushButton>(&clear, c.button)->click();
        EXPECT_EQ(statements.writes, c.tables);
        EXPECT_EQ(statements.unshownWrites.load(), 0) << "a deletion ran without the wait window";
        ASSERT_FALSE(paints.shown.isEmpty()) << "no wait window";
        const QRegularExpression count(QStringLiteral("^已清除 (\\d+) / %1 个数据表$").arg(c.tables));
        int last = 0;
        for (const Paints::Paint& p : paints.shown) {
            EXPECT_TRUE(IsFirstLine(p.first, c.first)) << p.first.toStdString();
            const QRegularExpressionMatch m = count.match(p.text);
            ASSERT_TRUE(m.hasMatch()) << p.text.toStdString();
            EXPECT_GE(m.captured(1).toInt(), last);
            last = m.captured(1).toInt();
            EXPECT_EQ(p.boxes, 1) << "painted after the outcome";
        }
        EXPECT_FALSE(frmMsg::IsLoaded());
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, c.done);
        EXPECT_EQ(Count("select count(*) from T_KQ"), c.kqLeft);
        EXPECT_EQ(Count("select count(*) from T_KQ where F_Date between '2024-03-01' and '2024-03-31'"), "0");
        EXPECT_FALSE(gConn->InTransaction());
        EXPECT_TRUE(clear.isEnabled());
    }
}

TEST_F(JobWindowTest, RepairAndRestoreShowTheirStepsWhileHalfWay) {
    // The backup to restore: the database with its large table.
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("full.bak")).ok);
    {
        SCOPED_TRACE("repair");
        frmMBet repair;
        boxes.Clear();
        boxes.Answer(ui::vbOK);
        Paints paints([&] { return !JobCopy(folder, "tmpKAO.mdb").isEmpty(); }, boxes);
        requireChild<QPushButton>(&repair, "cmdOK")->click();
        ExpectSteps(paints.shown, "正在修复和压缩数据，请稍候...", 6);
        bool halfWay = false;
        for (const Paints::Paint& p : paints.shown) halfWay = halfWay || p.halfWay;
        EXPECT_TRUE(halfWay) << "never painted while the compacted copy was being made";
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_TRUE(boxes.Last().prompt.startsWith("数据修复与压缩成功！"))
            << boxes.Last().prompt.toStdString();
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(Count("select count(*) from T_KQ"), "99900");
    }
    gConn->Execute("delete from T_KQ");
    {
        SCOPED_TRACE("restore");
        frmResto resto;
        requireChild<QLineEdit>(&resto, "txtFileName")->setText(folder.Path("full.bak"));
        boxes.Clear();
        boxes.Answer(ui::vbOK);
        Paints paints([&] { return !JobCopy(folder, "tmpResto.mdb").isEmpty(); }, boxes);
        requireChild<QPushButton>(&resto, "cmdOK")->click();
        ExpectSteps(paints.shown, "正在恢复数据库，请稍候...", 4);
        bool halfWay = false;
        for (const Paints::Paint& p : paints.shown) halfWay = halfWay || p.halfWay;
        EXPECT_TRUE(halfWay) << "never painted while the backup's copy was checked";
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, "恢复成功！");
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(Count("select count(*) from T_KQ"), "99900");
    }
    EXPECT_EQ(ended, 0);
}

// The repair's two longest steps (the compaction and the check of its copy) and the restore's check are one
// statement each: they tell how far they have got as they go, rising. The compaction counts the pages of
// the new file, up to the repaired database's pages and no more; the checks count their reads of pages,
// at least one of every page of the file.
TEST_F(JobWindowTest, TheLongStepsOfRepairAndRestoreCountAsTheyGoWhatTheyCallTheirCount) {
    const QString key = testsupport::TestDbKey();
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), key, folder.Path("full.bak")).ok);
    const qint64 filePages = Count("pragma page_count").toLongLong();
    ASSERT_GT(filePages, 2000);
    gConn->Close();
    struct Counted {
        QString step;
        QString form;  // the caption with its count, the count as (\d+)
        bool pages;    // a count of the pages of the new file, which it cannot pass
    };
    const QString written = QStringLiteral("^%1（已写入 (\\d+) 页）$");
    const QString reads = QStringLiteral("^%1（读页 (\\d+) 次）$");
    struct Case {
        const char* what;
        std::function<DbJobResult(const JobStep&)> job;
        std::vector<Counted> counted;
    };
    const Case cases[] = {
        {"repair",
         [&](const JobStep& step) {
             return CompactDatabase(folder.DbPath(), key, folder.Path("Data"), step);
         },
         {{"修复和压缩", written, true}, {"检查修复结果", reads, false}}},
        {"restore",
         [&](const JobStep& step) {
             return RestoreDatabase(folder.DbPath(), key, folder.Path("full.bak"), step);
         },
         {{"检查备份数据", reads, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList told;
        const DbJobResult r = c.job([&](int, int, const QString& what) { told << what; });
        ASSERT_TRUE(r.ok) << r.description.toStdString();
        const qint64 pagesNow = Count("pragma page_count").toLongLong();
        for (const Counted& counted : c.counted) {
            SCOPED_TRACE(counted.step.toStdString());
            const QRegularExpression count(counted.form.arg(counted.step));
            const int named = told.indexOf(counted.step);
            ASSERT_GE(named, 0) << told.join(" | ").toStdString();
            QList<qint64> n;
            for (int i = named + 1; i < told.size(); ++i) {
                const QRegularExpressionMatch m = count.match(told[i]);
                if (!m.hasMatch()) break;
                n << m.captured(1).toLongLong();
            }
            ASSERT_GE(n.size(), 3) << "no movement: " << told.join(" | ").toStdString();
            for (int i = 1; i < n.size(); ++i) EXPECT_GT(n[i], n[i - 1]);
            if (counted.pages) {
                EXPECT_LE(n.last(), pagesNow) << "more pages than the repaired database has";
                EXPECT_GE(n.last(), pagesNow / 2) << "of " << pagesNow << " pages";
            } else {
                EXPECT_GE(n.last(), filePages / 2) << "reads, of " << filePages << " pages";
            }
        }
    }
    EXPECT_EQ(Count("select count(*) from T_KQ"), "99900");
}

namespace {

// Every job's wait window shows that the job works from its start to its end: something on it changes at
// least every half second, in every step, also where a step's count stands (here the repair waits a good
// second for another workstation to leave). And each of its lines fits its label at the window's size in
// the window's font, with the largest counts a step can show (a step's pages into the hundreds of millions,
// a copy at 100 %, a job of hours).
TEST_F(JobWindowTest, EveryStepShowsThatItWorksAndEveryLineFitsTheWindow) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("full.bak")).ok);
    struct Job {
        const char* what;
        std::function<void()> run;
        const char* counts;  // what its counting steps show
    };
    // The other workstation of the repair, there until it leaves.
    std::atomic<bool> otherThere{false};
    const Job jobs[] = {
        {"repair",
         [&] {
             auto other = std::make_unique<ado::Connection>();
             other->Open(folder.DbPath(), testsupport::TestDbKey());
             otherThere = true;
             std::thread leaves([&] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                 other->Close();
                 otherThere = false;
             });
             frmMBet repair;
             QTest::mouseClick(requireChild<QPushButton>(&repair, "cmdOK"), Qt::LeftButton);
             leaves.join();
         },
         "页"},
        {"restore",
         [&] {
             frmResto resto;
             requireChild<QLineEdit>(&resto, "txtFileName")->setText(folder.Path("full.bak"));
             QTest::mouseClick(requireChild<QPushButton>(&resto, "cmdOK"), Qt::LeftButton);
         },
         "页"},
        {"clearing",
         [&] {
             frmClear clear;
             requireChild<ui::DateBox>(&clear, "dtDate_0")->setDate(QDate(2024, 1, 1));
             requireChild<ui::DateBox>(&clear, "dtDate_1")->setDate(QDate(2024, 12, 31));
             QTest::mouseClick(requireChild<QPushButton>(&clear, "cmdCur"), Qt::LeftButton);
         },
         "个数据表"},
    };
    const auto widest = [](QString line) {
        line.replace(QRegularExpression(QStringLiteral("\\d+ (?=页|次)")), QStringLiteral("999999999 "));
        line.replace(QRegularExpression(QStringLiteral("\\d+%")), QStringLiteral("100%"));
        line.replace(QRegularExpression(QStringLiteral("\\d+\\.\\d 秒")), QStringLiteral("9999.9 秒"));
        return line;
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.what);
        boxes.Clear();
        boxes.Answer(ui::vbOK);
        QList<Paints::Frame> frames;
        int counted = 0;
        {
            Paints paints([&] { return otherThere.load(); }, boxes);
            job.run();
            frames = paints.frames;
            // The widths, each line in its own label at the window's size.
            for (const Paints::Frame& f : paints.frames) {
                for (const auto& [line, label] : {std::pair{f.first, frmMsg::Load()->lblStatic()},
                                                  std::pair{f.second, frmMsg::Load()->lblMsg()}}) {
                    const QFontMetrics metrics(label->font());
                    EXPECT_LE(metrics.horizontalAdvance(widest(line)), label->contentsRect().width())
                        << widest(line).toStdString();
                }
                counted += f.second.contains(QString::fromUtf8(job.counts));
            }
            frmMsg::Unload();
        }
        ASSERT_EQ(boxes.Count(), 2) << boxes.Last().prompt.toStdString();
        ASSERT_GE(frames.size(), 3);
        EXPECT_GT(counted, 0) << "no step counted";
        // From the window's first frame to its last: the longest stretch of work in which nothing on it
        // changed.
        qint64 changed = frames.first().ms, still = 0;
        for (int i = 1; i < frames.size(); ++i) {
            if (frames[i].first == frames[i - 1].first && frames[i].second == frames[i - 1].second) continue;
            still = std::max(still, frames[i].ms - changed);
            changed = frames[i].ms;
        }
        still = std::max(still, frames.last().ms - changed);
        // While the repair waits for the other workstation, its window changes all the same: what it waits
        // on is another's lock, not the window thread.
        int changedWhileWaiting = 0;
        for (int i = 1; i < frames.size(); ++i) {
            const bool moved =
                frames[i].first != frames[i - 1].first || frames[i].second != frames[i - 1].second;
            changedWhileWaiting += frames[i].halfWay && moved;
        }
        if (QByteArray(job.what) == "repair") {
            EXPECT_GE(changedWhileWaiting, 3);
        }
        EXPECT_LE(still, 500 * testsupport::kWorkScale)
            << "the window stood still for " << still << " ms of work of "
            << frames.last().ms - frames.first().ms << " ms";
    }
    EXPECT_EQ(ended, 0);
}

}  // namespace
