#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CollectTest.h"
#include "Terminal.h"
#include "comm/SerialPort.h"
#include "shell/modDataBase.h"

namespace {

using termsim::SwipeRecord;

// A record from its raw parts: card digits (8 characters), yymmdd and hhmm.
std::string Raw(const std::string& card8, const std::string& date6, const std::string& time4) {
    return card8 + date6 + time4 + "00";
}

class Collect : public CollectTest {
protected:
    void SetUp() override {
        CollectTest::SetUp();
        AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"),
                    QStringLiteral("0001"));
        AddEmployee(QStringLiteral("E02"), QStringLiteral("李四"), QStringLiteral("生产部"),
                    QStringLiteral("0002"));
        AddEmployee(QStringLiteral("E03"), QStringLiteral("O'Neil"), QStringLiteral("R&D"),
                    QStringLiteral("0003"));
    }

    bool Run(const std::vector<CollectTerminal>& terminals, std::vector<QString>* results = nullptr) {
        SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
        return collector.CollectFromTerminals(terminals, results);
    }

    static CollectTerminal T(const QString& address, const QString& name, int port, int speed) {
        return CollectTerminal{address, name, static_cast<int16_t>(port), static_cast<int16_t>(speed)};
    }

    QStringList Trans() {
        return Rows(
            QStringLiteral("select F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept,F_IsKQ "
                           "from T_Trans order by F_ID"));
    }
    QStringList Lost() {
        return Rows(
            QStringLiteral("select F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept "
                           "from T_TransLost order by F_ID"));
    }
    QStringList Log() {
        return Rows(QStringLiteral("select F_Operator,F_RecCnt,F_Note from T_Log order by F_ID"));
    }

    RecordingView view;
};

TEST(CollectRecord, CutsCardDateAndTime) {
    struct Case {
        std::string record;
        QString card, date, time;
    };
    const std::vector<Case> cases = {
        {"31323334260315083000", QStringLiteral("1234"), QStringLiteral("2026-03-15"),
         QStringLiteral("08:30")},
        {"3A303030991231235999", QStringLiteral(":000"), QStringLiteral("2099-12-31"),
         QStringLiteral("23:59")},
        {"B0zz3g30260315083000", QString(QChar(176)) + QChar(0) + QChar(3 * 16) + QChar(3 * 16),
         QStringLiteral("2026-03-15"), QStringLiteral("08:30")},
    };
    for (const Case& c : cases) {
        QString card, date, time;
        SwipeCollector::CutRecord(c.record.data(), card, date, time);
        EXPECT_EQ(card, c.card) << c.record;
        EXPECT_EQ(date, c.date) << c.record;
        EXPECT_EQ(time, c.time) << c.record;
    }
}

TEST(CollectRecord, StorableTextRefusesControlCharactersAndQuotes) {
    EXPECT_TRUE(SwipeCollector::IsStorableText(QString()));
    EXPECT_TRUE(SwipeCollector::IsStorableText(QStringLiteral(" 12:")));
    EXPECT_TRUE(SwipeCollector::IsStorableText(QString(QChar(176))));
    EXPECT_FALSE(SwipeCollector::IsStorableText(QStringLiteral("12'4")));
    EXPECT_FALSE(SwipeCollector::IsStorableText(QStringLiteral("12\"4")));
    EXPECT_FALSE(SwipeCollector::IsStorableText(QString(QChar(31))));
    EXPECT_FALSE(SwipeCollector::IsStorableText(QString(QChar(0))));
}

// Two terminals on one line and a third on another port at another speed, all read and filed.
TEST_F(Collect, TerminalsOnTwoLinesAreReadFiledAndAcknowledged) {
    const std::size_t a =
        PutTerminal(1, 1, 0,
                    {SwipeRecord("0001", 2026, 3, 15, 17, 45), SwipeRecord("0002", 2026, 3, 15, 8, 31),
                     SwipeRecord("0001", 2026, 3, 15, 8, 30)});
    const std::size_t b = PutTerminal(
        1, 2, 0, {SwipeRecord("0003", 2026, 3, 16, 8, 0), SwipeRecord("0002", 2026, 3, 16, 8, 5)});
    const std::size_t c =
        PutTerminal(2, 3, 1,
                    {
                        SwipeRecord("0001", 2026, 3, 17, 9, 0),  // accepted
                        Raw("20202020", "260317", "0900"),       // blank card
                        Raw("B0313233", "260317", "0901"),       // card character beyond ASCII
                        Raw("30303032", "260230", "0902"),       // no such day
                        Raw("30303032", "260317", "2410"),       // no such time
                        SwipeRecord("9999", 2026, 3, 17, 9, 3),  // nobody's card
                        Raw("20202020", "260230", "2410"),       // everything wrong at once
                        Raw("30303031", "26'315", "0904"),       // quote in the date: not staged
                        std::string(20, ' '),                    // blank record: not staged
                        Raw("00303031", "260317", "0905"),       // control character in the card: not staged
                    });

    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0), T("2", "后门", 0, 0), T("3", "车间'一", 1, 1)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"共3条：读取3，入库3，拒收0，已确认",
                                             "共2条：读取2，入库2，拒收0，已确认",
                                             "共10条：读取7，入库1，拒收6，已确认"}));
    EXPECT_EQ(view.results[2], results[2]);

    EXPECT_EQ(Trans(), (QStringList{
                           "2026-03-15|08:30|0001|1|大门|E01|张三|生产部|1",
                           "2026-03-15|17:45|0001|1|大门|E01|张三|生产部|1",
                           "2026-03-15|08:31|0002|1|大门|E02|李四|生产部|1",
                           "2026-03-16|08:05|0002|2|后门|E02|李四|生产部|1",
                           "2026-03-16|08:00|0003|2|后门|E03|O'Neil|R&D|1",
                           "2026-03-17|09:00|0001|3|车间'一|E01|张三|生产部|1",
                       }));
    EXPECT_EQ(Lost(), (QStringList{
                          "卡号为空-考勤日期非法-考勤时间非法||||3|车间'一|||",
                          "卡号为空||2026-03-17|09:00|3|车间'一|||",
                          "考勤日期非法|0002||09:02|3|车间'一|||",
                          "考勤时间非法|0002|2026-03-17||3|车间'一|||",
                          "未登记卡(该卡未入员工资料库) |9999|2026-03-17|09:03|3|车间'一|||",
                          "卡号不正常||2026-03-17|09:01|3|车间'一|||",
                      }));
    const QRegularExpression loadDate(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"));
    for (const QString& d : Rows(QStringLiteral("select F_LoadDate from T_TransLost")))
        EXPECT_TRUE(loadDate.match(d).hasMatch()) << d.toStdString();

    EXPECT_EQ(Log(), (QStringList{
                         "管理员|3|开始从-大门(1)提取刷卡记录",
                         "管理员|3|完成从-大门(1)提取刷卡记录",
                         "管理员|2|开始从-后门(2)提取刷卡记录",
                         "管理员|5|完成从-后门(2)提取刷卡记录",
                         "管理员|10|开始从-车间'一(3)提取刷卡记录",
                         "管理员|12|完成从-车间'一(3)提取刷卡记录",
                     }));
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\|\\d\\d:\\d\\d:\\d\\d$"));
    for (const QString& d : Rows(QStringLiteral("select F_Date,F_Time from T_Log")))
        EXPECT_TRUE(stamp.match(d).hasMatch()) << d.toStdString();

    EXPECT_EQ(Count("T_Collect"), 12);
    // Every staged row is marked filed, so the refiling has nothing left to do.
    EXPECT_EQ(Rows(QStringLiteral("select distinct F_Flag from T_Collect")), QStringList{"2"});
    for (auto [com, index] : {std::pair{1, a}, std::pair{1, b}, std::pair{2, c}}) {
        EXPECT_EQ(StopFlags(com, index), std::vector<int>{0});
        EXPECT_EQ(Stored(com, index), 0u);
    }
    EXPECT_EQ(view.events.count(QStringLiteral("busy")), 1);
    EXPECT_EQ(view.events.last(), QStringLiteral("progress closed"));
    EXPECT_TRUE(boxes.Calls().empty());
}

// Cards that several employees hold as the look-up reads cards (another program stored them; the employee
// editor refuses it): 0007 twice, 0009 and '0009 '. A swipe of such a card is filed under none of them but
// rejected, naming them; a card held once, with a blank (a full-width one too), is not the card the terminal
// reports: rejected, naming its holder.
TEST_F(Collect, ASwipeOfACardTwoEmployeesHoldIsRejectedNamingThem) {
    AddEmployee(QStringLiteral("E07"), QStringLiteral("周九"), QStringLiteral("质检部"), QStringLiteral("0007"));
    AddEmployee(QStringLiteral("E08"), QStringLiteral("吴十"), QStringLiteral("质检部"), QStringLiteral("0007"));
    AddEmployee(QStringLiteral("E09"), QStringLiteral("郑一"), QStringLiteral("质检部"), QStringLiteral("0009"));
    AddEmployee(QStringLiteral("E10"), QStringLiteral("王二"), QStringLiteral("质检部"), QStringLiteral("0009 "));
    AddEmployee(QStringLiteral("E11"), QStringLiteral("冯三"), QStringLiteral("质检部"), QStringLiteral("0011 "));
    AddEmployee(QStringLiteral("E12"), QStringLiteral("陈四"), QStringLiteral("质检部"),
                QStringLiteral("0012\u3000"));
    PutTerminal(1, 1, 0,
                {SwipeRecord("0007", 2026, 3, 15, 8, 0), SwipeRecord("0007", 2026, 3, 15, 17, 0),
                 SwipeRecord("0009", 2026, 3, 15, 8, 1), SwipeRecord("0011", 2026, 3, 15, 8, 2),
                 SwipeRecord("0012", 2026, 3, 15, 8, 4), SwipeRecord("0001", 2026, 3, 15, 8, 3)});
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(results, std::vector<QString>{"共6条：读取6，入库1，拒收5，已确认"});
    EXPECT_EQ(Trans(), QStringList{"2026-03-15|08:03|0001|1|大门|E01|张三|生产部|1"});
    EXPECT_EQ(Lost(), (QStringList{
                          "卡号重复(员工E07、E08都持有该卡)|0007|2026-03-15|08:00|1|大门|||",
                          "卡号重复(员工E07、E08都持有该卡)|0007|2026-03-15|17:00|1|大门|||",
                          "卡号重复(员工E09、E10都持有该卡)|0009|2026-03-15|08:01|1|大门|||",
                          "卡号与员工E11的卡号“0011 ”不完全相同|0011|2026-03-15|08:02|1|大门|||",
                          "卡号与员工E12的卡号“0012\u3000”不完全相同|0012|2026-03-15|08:04|1|大门|||",
                      }));
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(Collect, SilentTerminalCannotBeReached) {
    const std::size_t other = PutTerminal(1, 1, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 30)});
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("9", "无人", 0, 0)}, &results));
    EXPECT_EQ(results, std::vector<QString>{"无法连接"});
    EXPECT_EQ(Count("T_Log"), 0);
    // One probe where it is registered, then the search: on this line at each of the four speeds.
    EXPECT_EQ(Line(1).Exchanges().size(), 5u);
    EXPECT_TRUE(StopFlags(1, other).empty());
}

TEST_F(Collect, RefusedStartAndEmptyTerminal) {
    const std::size_t refusing = PutTerminal(1, 4, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 30)});
    const std::size_t empty = PutTerminal(1, 5, 0, {});
    // The second reply of the line, the answer to the first start of transfer, is lost.
    Line(1).InjectFault(termsim::Fault::Silence(), 1, 2);
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("4", "拒绝", 0, 0), T("5", "空机", 0, 0)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"通讯失败", "0"}));
    EXPECT_TRUE(StopFlags(1, refusing).empty());
    EXPECT_EQ(Stored(1, refusing), 1u);
    EXPECT_EQ(StopFlags(1, empty), std::vector<int>{1});
    EXPECT_EQ(Count("T_Log"), 0);
    EXPECT_EQ(Count("T_Collect"), 0);
    EXPECT_EQ(Count("T_Trans"), 0);
}

// Records that are all unfit to store (a quote or a control character in the card) are skipped as they
// are beside good ones: nothing failed, the terminal is told they were taken over and asked no more.
TEST_F(Collect, TerminalWithOnlyUnstorableRecordsIsNoFailure) {
    const std::size_t t =
        PutTerminal(1, 1, 0, {Raw("22222222", "260315", "0830"), Raw("01020304", "260315", "0831")});
    std::vector<QString> results;
    std::vector<CollectOutcome> outcomes;
    SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(run.CollectFromTerminals({T("1", "大门", 0, 0)}, &results, &outcomes));
    EXPECT_EQ(results, std::vector<QString>{"共2条：读取0，入库0，拒收0，已确认"});
    EXPECT_TRUE(outcomes[0].Good());
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{0});
    EXPECT_EQ(Stored(1, t), 0u);
    EXPECT_EQ(Count("T_Trans") + Count("T_TransLost") + Count("T_Collect"), 0);
    EXPECT_EQ(view.events.last(), QStringLiteral("progress closed"));
}

// A read that its repeat recovered is no failure: with one garbled reply in 60 every record is filed once
// and the terminal is told that they were taken over.
TEST_F(Collect, RepeatedReadThatRecoversFilesEverythingOnce) {
    const std::size_t t = PutTerminal(2, 4, 0, termsim::MakeRecords(120, 3, 2026, 3, 1));
    Line(2).InjectFault(termsim::Fault::BadChecksum(), -1, 60, 0x21);
    std::vector<CollectOutcome> outcomes;
    SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(collector.CollectFromTerminals({T("4", "一号", 1, 0)}, nullptr, &outcomes));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].state, CollectOutcome::State::Filed);
    EXPECT_EQ(outcomes[0].read, 120);
    EXPECT_TRUE(outcomes[0].acknowledged);
    // Both garbled replies were asked for again.
    int repeats = 0;
    for (const auto& e : Line(2).Exchanges()) repeats += e.request.substr(3, 2) == "22";
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(Rows(QStringLiteral("select count(*), count(distinct F_CardID||F_Date||F_Time) from T_Trans")),
              QStringList{"120|120"});
    EXPECT_EQ(StopFlags(2, t), std::vector<int>{0});
    EXPECT_EQ(Stored(2, t), 0u);
}

// The acknowledgement goes astray after the filing: lost before the first terminal heard it (it keeps its
// records), and the second terminal's confirmation lost (it dropped them). Either way the user is told,
// and a second collection stores every swipe once.
TEST_F(Collect, UnconfirmedAcknowledgementIsReportedAndCollectingAgainStoresEachSwipeOnce) {
    const std::vector<std::string> records = {
        SwipeRecord("0001", 2026, 3, 15, 8, 30), SwipeRecord("0002", 2026, 3, 15, 8, 31),
        SwipeRecord("9999", 2026, 3, 15, 8, 32), Raw("30303031", "260230", "0900")};
    const std::size_t lost = PutTerminal(1, 1, 0, records);
    const std::size_t unconfirmed = PutTerminal(1, 2, 0, records);
    Line(1).InjectFault(termsim::Fault::LoseRequest(), 1, 1, 0x2E);  // the first acknowledgement
    Line(1).InjectFault(termsim::Fault::Silence(), 1, 2, 0x2E);      // the second one's confirmation

    std::vector<QString> results;
    std::vector<CollectOutcome> outcomes;
    SwipeCollector first(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(
        first.CollectFromTerminals({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results, &outcomes));
    for (const CollectOutcome& o : outcomes) {
        EXPECT_FALSE(o.acknowledged);
        EXPECT_FALSE(o.Good());
    }
    EXPECT_EQ(results,
              std::vector<QString>(2, QStringLiteral("共4条：读取4，入库2，拒收2，终端未确认采集结果")));
    EXPECT_TRUE(StopFlags(1, lost).empty());
    EXPECT_EQ(Stored(1, lost), 4u);
    EXPECT_EQ(StopFlags(1, unconfirmed), std::vector<int>{0});
    EXPECT_EQ(Stored(1, unconfirmed), 0u);

    SwipeCollector second(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(second.CollectFromTerminals({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"共4条：读取4，入库0，拒收0，重复4，已确认", "0"}));
    EXPECT_EQ(Stored(1, lost), 0u);
    EXPECT_EQ(Rows(QStringLiteral("select F_DcuID,F_CardID,F_Time from T_Trans order by F_ID")),
              (QStringList{"1|0001|08:30", "1|0002|08:31", "2|0001|08:30", "2|0002|08:31"}));
    EXPECT_EQ(Rows(QStringLiteral("select F_DcuID,F_CardID,F_ErrMsg from T_TransLost order by F_ID")),
              (QStringList{"1|0001|考勤日期非法", "1|9999|未登记卡(该卡未入员工资料库) ",
                           "2|0001|考勤日期非法", "2|9999|未登记卡(该卡未入员工资料库) "}));
}

// A record that cannot be read after its repeats ends the terminal's reading; nothing of it is filed by
// the run, the refiling files the rows read before the failure, and collecting again stores every swipe
// once.
TEST_F(Collect, ReadErrorThenRefileThenCollectAgainStoresEachSwipeOnce) {
    const std::size_t t = PutTerminal(1, 1, 0, termsim::MakeRecords(5, 2, 2026, 3, 1));
    const std::size_t next = PutTerminal(1, 2, 0, {SwipeRecord("0003", 2026, 3, 16, 8, 0)});
    Line(1).InjectFault(termsim::Fault::Silence(), 1, 3, 0x21);      // the third record
    Line(1).InjectFault(termsim::Fault::ShortReply(4), 3, 1, 0x22);  // and its three repeats

    std::vector<QString> results;
    std::vector<CollectOutcome> outcomes;
    SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(run.CollectFromTerminals({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results, &outcomes));
    EXPECT_EQ(outcomes[0].state, CollectOutcome::State::ReadError);
    EXPECT_EQ(outcomes[0].failedRecord, 3);
    EXPECT_EQ(results[0], QStringLiteral("共5条：第3条读取出错，未入库，记录留在考勤机中"));
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{1});
    EXPECT_EQ(Stored(1, t), 5u);
    // The reading stopped at the failed record: no fourth record was asked for.
    int nextFrames = 0;
    for (const auto& e : Line(1).Exchanges()) nextFrames += e.request.substr(1, 4) == "0121";
    EXPECT_EQ(nextFrames, 3);
    // The other terminal was served as usual.
    EXPECT_EQ(results[1], QStringLiteral("共1条：读取1，入库1，拒收0，已确认"));
    EXPECT_EQ(Rows(QStringLiteral("select F_DcuID,F_Flag from T_Collect order by rowid")),
              (QStringList{"1|3", "1|3", "2|2"}));

    SwipeCollector refile(Db(), QStringLiteral("管理员"), &view);
    FilingCounts counts;
    EXPECT_TRUE(refile.ProcessCollected(&counts));
    EXPECT_EQ(counts.accepted, 2);
    EXPECT_EQ(Count("T_Trans"), 3);
    EXPECT_FALSE(refile.ProcessCollected());
    EXPECT_EQ(Count("T_Trans"), 3);

    SwipeCollector again(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(again.CollectFromTerminals({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"共5条：读取5，入库3，拒收0，重复2，已确认", "0"}));
    EXPECT_EQ(Rows(QStringLiteral("select count(*), count(distinct F_DcuID||F_CardID||F_Date||F_Time) "
                                  "from T_Trans")),
              QStringList{"6|6"});
    EXPECT_EQ(Stored(1, t), 0u);
    EXPECT_EQ(Stored(1, next), 0u);
}

// The line goes silent after the second of 1,000 records: the terminal's reading ends after one record's
// repeats instead of costing every remaining record its time-outs.
TEST_F(Collect, SilentLineEndsTheTerminalWithinSeconds) {
    const std::size_t t = PutTerminal(1, 1, 0, termsim::MakeRecords(1000, 20, 2026, 1, 1));
    Line(1).InjectFault(termsim::Fault::Silence(), 1, 3, 0x21);
    Line(1).InjectFault(termsim::Fault::Silence(), -1, 1, 0x22);
    Line(1).InjectFault(termsim::Fault::Silence(), -1, 1, 0x2E);
    std::vector<CollectOutcome> outcomes;
    SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(run.CollectFromTerminals({T("1", "大门", 0, 0)}, nullptr, &outcomes));
    // The probe, the count, two records, the third record's read and its three repeats, and the
    // acknowledgement: none for the 997 records after it.
    EXPECT_EQ(Exchanged(), 9u);
    EXPECT_EQ(outcomes[0].state, CollectOutcome::State::ReadError);
    EXPECT_EQ(outcomes[0].reported, 1000);
    EXPECT_FALSE(outcomes[0].acknowledged);
    EXPECT_EQ(Count("T_Trans") + Count("T_TransLost"), 0);
    EXPECT_EQ(Stored(1, t), 1000u);
    EXPECT_TRUE(PortIsFree(1));
}

// The count is four hexadecimal digits: 40,000 is a count, not a failure.
TEST_F(Collect, TerminalWithFortyThousandRecordsIsCollected) {
    const std::size_t t = PutTerminal(1, 1, 0, termsim::MakeRecords(40000, 200, 2026, 1, 1));
    std::vector<CollectOutcome> outcomes;
    SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(run.CollectFromTerminals({T("1", "大门", 0, 0)}, nullptr, &outcomes));
    EXPECT_EQ(outcomes[0].state, CollectOutcome::State::Filed);
    EXPECT_EQ(outcomes[0].reported, 40000);
    EXPECT_EQ(Count("T_Collect"), 40000);
    EXPECT_EQ(Count("T_Trans") + Count("T_TransLost"), 40000);
    EXPECT_EQ(Rows(QStringLiteral("select F_RecCnt from T_Log order by F_ID")),
              (QStringList{"40000", "40000"}));
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{0});
}

TEST_F(Collect, TerminalFoundOnAnotherPortAndSpeed) {
    const std::size_t moved = PutTerminal(3, 7, 2, {SwipeRecord("0002", 2026, 3, 15, 8, 30)});
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("7", "搬走", 0, 0)}, &results));
    EXPECT_EQ(results, std::vector<QString>{"共1条：读取1，入库1，拒收0，已确认"});
    EXPECT_EQ(Trans(), QStringList{"2026-03-15|08:30|0002|7|搬走|E02|李四|生产部|1"});
    EXPECT_EQ(StopFlags(3, moved), std::vector<int>{0});
    // Found on the second probe of COM3: 57600 went unanswered, 38400 answered.
    EXPECT_EQ(Line(3).LineBaud(), 38400);
}

TEST_F(Collect, DatabaseErrorEndsTheRunAndLeavesTheTerminalItsRecords) {
    const std::size_t t = PutTerminal(1, 1, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 30)});
    const std::size_t next = PutTerminal(1, 2, 0, {SwipeRecord("0002", 2026, 3, 15, 8, 30)});
    Db().ExecuteNative(QStringLiteral(
        "create trigger NoLog before insert on T_Log begin select raise(abort, '磁盘已满'); end"));
    std::vector<QString> results;
    EXPECT_FALSE(Run({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"写数据库出错，记录留在考勤机中", ""}));
    EXPECT_TRUE(StopFlags(1, t).empty());
    EXPECT_EQ(Stored(1, t), 1u);
    EXPECT_TRUE(Line(1).Terminal(next).stopFlags.empty());
    ASSERT_GE(view.events.size(), 3);
    EXPECT_EQ(view.events.mid(view.events.size() - 3),
              (QStringList{"progress closed", "idle", "message:考勤机刷卡:保存未成功！\r\n\r\n磁盘已满"}));
    // The port was closed: another program may open it now.
    EXPECT_TRUE(PortIsFree(1));
}

TEST_F(Collect, FailedFilingIsUndoneAndTheTerminalKeepsItsRecords) {
    const std::size_t first = PutTerminal(
        1, 1, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 30), SwipeRecord("9999", 2026, 3, 15, 8, 31)});
    const std::size_t second = PutTerminal(1, 2, 0, {SwipeRecord("0002", 2026, 3, 15, 9, 0)});
    Db().ExecuteNative(
        QStringLiteral("create trigger NoLost before insert on T_TransLost when new.F_DcuID='1' begin select "
                       "raise(abort, '磁盘已满'); end"));
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0), T("2", "后门", 0, 0)}, &results));
    EXPECT_EQ(StopFlags(1, first), std::vector<int>{1});
    EXPECT_EQ(Stored(1, first), 2u);
    EXPECT_EQ(StopFlags(1, second), std::vector<int>{0});
    // The first terminal's accepted swipe went in before the failure and was taken back with it.
    EXPECT_EQ(Rows(QStringLiteral("select F_CardID from T_Trans")), QStringList{"0002"});
    EXPECT_TRUE(view.events.contains(QStringLiteral("message:考勤机刷卡:保存未成功！\r\n\r\n磁盘已满")));
    // The form stays locked until the whole run has ended.
    EXPECT_EQ(view.events.filter(QStringLiteral("idle")).size(), 1);
    EXPECT_EQ(view.events.last(), QStringLiteral("progress closed"));
    EXPECT_EQ(results[0], QStringLiteral("共2条：读取2，写数据库出错，未入库，记录留在考勤机中"));
    // The first terminal keeps its records, so they are to be collected again, not refiled.
    EXPECT_EQ(Rows(QStringLiteral("select F_DcuID,F_Flag from T_Collect order by rowid")),
              (QStringList{"1|3", "1|3", "2|2"}));
    SwipeCollector again(Db(), QStringLiteral("管理员"), &view);
    EXPECT_FALSE(again.ProcessCollected());
    EXPECT_EQ(Count("T_Trans"), 1);
}

// A full disk fails the filing and then the mark that keeps the terminal's records for a later collection:
// the one failure is told once.
TEST_F(Collect, AFilingAndItsMarkFailingOnAFullDiskAreToldOnce) {
    const std::size_t t = PutTerminal(1, 1, 0, {SwipeRecord("9999", 2026, 3, 15, 8, 31)});
    Db().ExecuteNative(QStringLiteral(
        "create trigger NoLost before insert on T_TransLost begin select raise(abort, '磁盘已满'); end"));
    Db().ExecuteNative(
        QStringLiteral("create trigger NoMark before update on T_Collect when new.F_Flag in (3,'3') begin "
                       "select raise(abort, '磁盘已满'); end"));
    std::vector<QString> results;
    EXPECT_FALSE(Run({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(view.events.filter(QStringLiteral("message:")),
              QStringList{QStringLiteral("message:考勤机刷卡:保存未成功！\r\n\r\n磁盘已满")});
    EXPECT_EQ(results[0], QStringLiteral("写数据库出错，记录留在考勤机中"));
    EXPECT_TRUE(StopFlags(1, t).empty());
    EXPECT_EQ(Count("T_Trans") + Count("T_TransLost"), 0);
}

TEST_F(Collect, NothingChosenOrNoLibrary) {
    EXPECT_FALSE(Run({}));
    EXPECT_TRUE(view.events.isEmpty());

    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Quelvix::SetLibraryFile(folder.Path(QStringLiteral("libquelvix.so")));
    EXPECT_FALSE(Run({T("1", "大门", 0, 0)}));
    ASSERT_EQ(view.events.size(), 1);
    EXPECT_TRUE(
        view.events[0].startsWith(QStringLiteral("message:系统提示:找不到考勤机通讯库 libquelvix.so")));
    EXPECT_EQ(Count("T_Collect"), 1);
}

// An address outside 1..255 is refused, named as stored, and nothing is sent; the next terminal is served
// as usual.
TEST_F(Collect, AddressOutsideOneTo255IsRefusedAndNamed) {
    PutTerminal(1, 44, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 30)});  // 300 cut to a byte
    PutTerminal(1, 0, 0, {SwipeRecord("0001", 2026, 3, 15, 8, 31)});
    const std::size_t good = PutTerminal(1, 2, 0, {SwipeRecord("0002", 2026, 3, 15, 8, 32)});
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("300", "大门", 0, 0), T("0", "侧门", 0, 0), T("2", "后门", 0, 0)}, &results));
    EXPECT_EQ(results, (std::vector<QString>{"地址“300”无法读取，未采集", "地址“0”无法读取，未采集",
                                             "共1条：读取1，入库1，拒收0，已确认"}));
    for (const auto& e : Line(1).Exchanges()) EXPECT_EQ(e.request.substr(1, 2), "02") << e.request;
    EXPECT_EQ(Rows(QStringLiteral("select F_DcuID,F_CardID from T_Trans")), QStringList{"2|0002"});
    EXPECT_EQ(StopFlags(1, good), std::vector<int>{0});
}

// Nine records that are all unusable, and alike once their unusable parts are emptied: each is its own
// rejected swipe. Their terminal misses its acknowledgement and delivers them again: nothing is added.
TEST_F(Collect, DistinctRejectedRecordsAreNeverMergedAndCollectingAgainAddsNone) {
    const std::size_t t = PutTerminal(1, 1, 0,
                                      {
                                          Raw("20202020", "260230", "2410"),  // '' 2026-02-30 24:10
                                          Raw("41B04243", "260301", "0800"),  // 'A°BC'
                                          Raw("58B0595A", "260301", "0800"),  // 'X°YZ'
                                          Raw("30303037", "260230", "0800"),
                                          Raw("30303037", "260231", "0800"),
                                          Raw("30303038", "261301", "2500"),
                                          Raw("30303038", "261402", "2600"),
                                          Raw("30303038", "261503", "2700"),
                                          SwipeRecord("9999", 2026, 3, 1, 8, 0),
                                      });
    Line(1).InjectFault(termsim::Fault::LoseRequest(), 1, 1, 0x2E);
    const QStringList rejected = {
        "卡号为空-考勤日期非法-考勤时间非法||||1|大门|||",
        "考勤日期非法|0007||08:00|1|大门|||",
        "考勤日期非法|0007||08:00|1|大门|||",
        "考勤日期非法-考勤时间非法|0008|||1|大门|||",
        "考勤日期非法-考勤时间非法|0008|||1|大门|||",
        "考勤日期非法-考勤时间非法|0008|||1|大门|||",
        "未登记卡(该卡未入员工资料库) |9999|2026-03-01|08:00|1|大门|||",
        "卡号不正常||2026-03-01|08:00|1|大门|||",
        "卡号不正常||2026-03-01|08:00|1|大门|||",
    };
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(results, std::vector<QString>{"共9条：读取9，入库0，拒收9，终端未确认采集结果"});
    EXPECT_EQ(Lost(), rejected);
    EXPECT_EQ(Stored(1, t), 9u);

    ASSERT_TRUE(Run({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(results, std::vector<QString>{"共9条：读取9，入库0，拒收0，重复9，已确认"});
    EXPECT_EQ(Stored(1, t), 0u);
    // Seen from a second connection: still the nine, each known by what the terminal sent.
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(testsupport::QueryRows(other, QStringLiteral("select count(*), count(distinct F_Sent) "
                                                           "from T_TransLost")),
              QStringList{"9|9"});
    EXPECT_EQ(testsupport::QueryRows(other, QStringLiteral("select count(*) from T_Trans")),
              QStringList{"0"});
}

// The terminal does not hear some of the requests for the next record. Each is asked again, without
// using up the n + 1 requests: every record is filed once, the last one too, and the terminal is told
// that all were taken over.
struct LostRequests {
    int every;
    int records;
};
class CollectLostRequests : public Collect, public ::testing::WithParamInterface<LostRequests> {};

TEST_P(CollectLostRequests, EveryRecordIsFiledOnceAndTheLastToo) {
    const LostRequests c = GetParam();
    const std::vector<std::string> records = termsim::MakeRecords(c.records, 3, 2026, 3, 1);
    const std::size_t t = PutTerminal(1, 1, 0, records);
    Line(1).InjectFault(termsim::Fault::LoseRequest(), -1, c.every, 0x21);
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(results,
              std::vector<QString>{QStringLiteral("共%1条：读取%1，入库%1，拒收0，已确认").arg(c.records)});
    QStringList held;
    for (const std::string& r : records) {
        QString card, date, time;
        SwipeCollector::CutRecord(r.data(), card, date, time);
        held << card + u'|' + date + u'|' + time;
    }
    held.sort();
    QStringList filed = Rows(QStringLiteral("select F_CardID,F_Date,F_Time from T_Trans"));
    filed.sort();
    EXPECT_EQ(filed, held);
    EXPECT_EQ(Count("T_TransLost"), 0);
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{0});
    EXPECT_EQ(Stored(1, t), 0u);
    int lost = 0;
    for (const auto& e : Line(1).Exchanges()) lost += !e.heard;
    EXPECT_GE(lost, c.records / c.every) << "the line lost fewer requests than the case means";
}

INSTANTIATE_TEST_SUITE_P(Line, CollectLostRequests,
                         ::testing::Values(LostRequests{2, 4}, LostRequests{7, 300}), [](const auto& info) {
                             const int every = info.param.every;
                             return "Every" + std::to_string(every) + (every == 2 ? "nd" : "th") + "Of" +
                                    std::to_string(info.param.records);
                         });

// A terminal that never hears a request again: the request is repeated a few times, then the reading ends
// as a read error and the terminal keeps its records.
TEST_F(Collect, TerminalThatNeverHearsTheNextRequestIsNotAskedForEver) {
    const std::size_t t = PutTerminal(1, 1, 0, termsim::MakeRecords(3, 2, 2026, 3, 1));
    Line(1).InjectFault(termsim::Fault::LoseRequest(), -1, 1, 0x21);
    std::vector<CollectOutcome> outcomes;
    SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(run.CollectFromTerminals({T("1", "大门", 0, 0)}, nullptr, &outcomes));
    EXPECT_EQ(outcomes[0].state, CollectOutcome::State::ReadError);
    EXPECT_FALSE(outcomes[0].Good());
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{1});
    EXPECT_EQ(Stored(1, t), 3u);
    int nextFrames = 0;
    for (const auto& e : Line(1).Exchanges()) nextFrames += e.request.substr(3, 2) == "21";
    // The first request and its repeat's record, then the second and its three new requests.
    EXPECT_EQ(nextFrames, 5);
    EXPECT_EQ(Count("T_Trans") + Count("T_TransLost"), 0);
}

// A second workstation starts a collection while the first has staged its terminal's records and not yet
// filed them. Each files its own records once, neither reports a failure, and a later run of the first
// clears only its own staged rows.
TEST_F(Collect, SecondWorkstationBetweenStagingAndFilingLeavesTheFirstAlone) {
    const std::size_t mine =
        PutTerminal(1, 1, 0,
                    {SwipeRecord("0001", 2026, 3, 15, 8, 30), SwipeRecord("0002", 2026, 3, 15, 8, 31),
                     SwipeRecord("9999", 2026, 3, 15, 8, 32)});
    const std::size_t theirs = PutTerminal(
        2, 2, 0, {SwipeRecord("0001", 2026, 3, 15, 17, 30), SwipeRecord("0003", 2026, 3, 15, 17, 31)});
    // The other workstation's program folder, its COM1 on the second line.
    QTemporaryDir station;
    ASSERT_TRUE(station.isValid());
    ASSERT_TRUE(QDir(station.path()).mkpath(QStringLiteral("File")));
    ASSERT_FALSE(Line(2).LinkAs(station.path().toStdString(), 1).empty());

    int otherExit = -1;
    QString otherOutput, otherErrors;
    QStringList stagedThen;
    SwipeCollector first(Db(), QStringLiteral("管理员"), &view);
    first.OnStaged([&] {
        stagedThen = Rows(QStringLiteral("select F_WorkNo,F_Flag from T_Collect order by rowid"));
        QProcess other;
        other.start(
            QStringLiteral(COLLECT_STATION_PATH),
            {station.path(), folder.DbPath(), testsupport::TestDbKey(), QStringLiteral(QUELVIX_LIBRARY_PATH),
             QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")});
        if (!other.waitForFinished(60000)) other.kill();
        otherExit = other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -2;
        otherOutput = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
        otherErrors = QString::fromUtf8(other.readAllStandardError()).trimmed();
    });
    std::vector<QString> results;
    ASSERT_TRUE(first.CollectFromTerminals({T("1", "大门", 0, 0)}, &results));
    EXPECT_EQ(stagedThen, (QStringList{"0001|1", "0002|1", "9999|1"}));
    EXPECT_EQ(otherExit, 0) << otherErrors.toStdString();
    EXPECT_EQ(otherOutput, QStringLiteral("共2条：读取2，入库2，拒收0，已确认"));
    EXPECT_EQ(results, std::vector<QString>{"共3条：读取3，入库2，拒收1，已确认"});
    EXPECT_TRUE(boxes.Calls().empty());

    ado::Connection check;
    check.Open(folder.DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(
        testsupport::QueryRows(
            check, QStringLiteral("select F_DcuID,F_CardID,F_Time from T_Trans order by F_DcuID,F_Time")),
        (QStringList{"1|0001|08:30", "1|0002|08:31", "2|0001|17:30", "2|0003|17:31"}));
    EXPECT_EQ(testsupport::QueryRows(check, QStringLiteral("select F_DcuID,F_CardID from T_TransLost")),
              QStringList{"1|9999"});
    EXPECT_EQ(testsupport::QueryRows(check, QStringLiteral("select F_DcuID,F_Flag,count(*) from T_Collect "
                                                           "group by F_DcuID,F_Flag order by F_DcuID")),
              (QStringList{"1|2|3", "2|2|2"}));
    EXPECT_EQ(StopFlags(1, mine), std::vector<int>{0});
    EXPECT_EQ(StopFlags(2, theirs), std::vector<int>{0});
    EXPECT_EQ(Stored(1, mine) + Stored(2, theirs), 0u);

    // The first workstation's next run starts afresh with its own rows only.
    PutTerminal(1, 3, 0, {SwipeRecord("0003", 2026, 3, 16, 8, 0)});
    ASSERT_TRUE(Run({T("3", "侧门", 0, 0)}, &results));
    EXPECT_EQ(testsupport::QueryRows(check, QStringLiteral("select F_DcuID,F_Flag from T_Collect order by "
                                                           "F_DcuID")),
              (QStringList{"2|2", "2|2", "3|2"}));
}

// ---- Filing of staged rows ----

TEST_F(Collect, FilingOrdersByCardDateAndTimeAndFindsTheEmployeeOfACard) {
    AddEmployee(QStringLiteral("E00"), QStringLiteral("王五"), QStringLiteral("后勤"),
                QStringLiteral("0005"));
    AddEmployee(QStringLiteral("E09"), QStringLiteral("赵六"), QStringLiteral("后勤"),
                QStringLiteral("0006"));
    Stage(QStringLiteral("0005"), QStringLiteral("2026-03-16"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-16"), QStringLiteral("07:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Stage(QStringLiteral("0005"), QStringLiteral("2026-03-15"), QStringLiteral("18:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Stage(QStringLiteral("0005"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(collector.ProcessCollected());
    const QStringList expected = {"0001|2026-03-16|07:00|E01", "0005|2026-03-15|08:00|E00",
                                  "0005|2026-03-15|18:00|E00", "0005|2026-03-16|08:00|E00"};
    EXPECT_EQ(Rows(QStringLiteral("select F_CardID,F_Date,F_Time,F_EmpID from T_Trans order by F_ID")),
              expected);
    EXPECT_EQ(view.events,
              (QStringList{"busy", "progress:正在处理采集的数据...", "idle", "progress closed"}));
    EXPECT_EQ(view.progressMax, 5.0f);
    EXPECT_EQ(Count("T_Collect"), 4);

    // The refiling files only what was never filed: nothing here.
    EXPECT_FALSE(collector.ProcessCollected());
    EXPECT_EQ(Count("T_Trans"), 4);
    EXPECT_EQ(Rows(QStringLiteral("select distinct F_Flag from T_Collect")), QStringList{"2"});
}

// A database of an earlier version: no index for the duplicate check, and a swipe filed twice already. The
// filing adds the indexes, keeps the old rows and stores nothing a third time.
TEST_F(Collect, FilingUpgradesAnOlderDatabaseAndStoresKnownSwipesNoMore) {
    Db().ExecuteNative(QStringLiteral("drop index IX_Trans_Swipe"));
    Db().ExecuteNative(QStringLiteral("drop index IX_TransLost_Swipe"));
    for (int i = 0; i < 2; ++i)
        Db().Execute(
            QStringLiteral("insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID) "
                           "values('2026-03-15','08:00','0001','1','A','E01')"));
    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("2"),
          QStringLiteral("B"));  // the same card at the same minute on another terminal: another swipe
    Stage(QStringLiteral("0002"), QStringLiteral("2026-03-15"), QStringLiteral("08:01"), QStringLiteral("1"),
          QStringLiteral("A"));
    Stage(QStringLiteral("0002"), QStringLiteral("2026-03-15"), QStringLiteral("08:01"), QStringLiteral("1"),
          QStringLiteral("A"));  // staged twice: stored once

    FilingCounts counts;
    SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
    ASSERT_TRUE(collector.ProcessCollected(&counts));
    EXPECT_EQ(counts.accepted, 2);
    EXPECT_EQ(counts.duplicates, 2);

    // Seen from a second connection: the rows and the new indexes.
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(testsupport::QueryRows(
                  other, QStringLiteral("select F_DcuID,F_CardID,F_Time from T_Trans order by F_ID")),
              (QStringList{"1|0001|08:00", "1|0001|08:00", "2|0001|08:00", "1|0002|08:01"}));
    EXPECT_EQ(testsupport::QueryRows(
                  other, QStringLiteral("select name from sqlite_master where name like 'IX_%Swipe' "
                                        "order by name")),
              (QStringList{"IX_TransLost_Swipe", "IX_Trans_Swipe"}));
}

// A database of an earlier version, without the columns that mark staged rows and keep what a terminal
// sent: its backup restores, and the first collection adds the columns. The rejected swipes it held are
// still known where nothing of them was emptied.
TEST_F(Collect, EarlierDatabaseAndItsBackupGetTheNewColumnsAtTheFirstCollection) {
    Db().ExecuteNative(QStringLiteral(
        "DROP TABLE T_Collect; DROP INDEX IX_TransLost_Sent; DROP TABLE T_TransLost;"
        "CREATE TABLE T_Collect (\n"
        "  F_WorkNo VARCHAR(10) COLLATE JETTEXT DEFAULT '',\n"
        "  F_KQDate VARCHAR(10) COLLATE JETTEXT DEFAULT '',\n"
        "  F_KQTime VARCHAR(5)  COLLATE JETTEXT DEFAULT '',\n"
        "  F_DcuID  TEXT COLLATE JETTEXT DEFAULT '',\n"
        "  F_Door   TEXT COLLATE JETTEXT DEFAULT '',\n"
        "  F_Flag   TEXT COLLATE JETTEXT DEFAULT ''\n"
        ");\n"
        "CREATE TABLE T_TransLost (\n"
        "  F_ID       INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  F_LoadDate TEXT COLLATE JETTEXT DEFAULT '',\n"
        "  F_ErrMsg   VARCHAR(50) COLLATE JETTEXT DEFAULT '',\n"
        "  F_CardID   VARCHAR(10) COLLATE JETTEXT DEFAULT '',\n"
        "  F_Year   SMALLINT NOT NULL DEFAULT 0, F_Month  SMALLINT NOT NULL DEFAULT 0, F_Day SMALLINT NOT "
        "NULL "
        "DEFAULT 0,\n"
        "  F_Hour   SMALLINT NOT NULL DEFAULT 0, F_Minute SMALLINT NOT NULL DEFAULT 0,\n"
        "  F_Date     VARCHAR(10) COLLATE JETTEXT DEFAULT '',\n"
        "  F_Time     TEXT COLLATE JETTEXT DEFAULT '',\n"
        "  F_EmpID    VARCHAR(10) COLLATE JETTEXT DEFAULT '',\n"
        "  F_Name     VARCHAR(20) COLLATE JETTEXT DEFAULT '',\n"
        "  F_Dept     VARCHAR(50) COLLATE JETTEXT DEFAULT '',\n"
        "  F_Flag     TINYINT NOT NULL DEFAULT 0,\n"
        "  F_DcuID    VARCHAR(3)  COLLATE JETTEXT DEFAULT '',\n"
        "  F_Door     VARCHAR(20) COLLATE JETTEXT DEFAULT '',\n"
        "  F_IsEnter  SMALLINT NOT NULL DEFAULT 0,\n"
        "  F_IsExit   SMALLINT NOT NULL DEFAULT 0,\n"
        "  F_IsKQ     SMALLINT NOT NULL DEFAULT 1\n"
        ");\n"
        "CREATE INDEX IF NOT EXISTS IX_TransLost_Swipe ON T_TransLost(F_CardID, F_Date, F_Time, F_DcuID);"));
    // Filed by the earlier version: an unknown card (nothing emptied) and a bad date (emptied).
    Db().Execute(QStringLiteral(
        "insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door) values"
        "('2026-03-15 09:00','未登记卡(该卡未入员工资料库) ','9999','2026-03-15','08:30','1','大门'),"
        "('2026-03-15 09:00','考勤日期非法','0001','','08:31','1','大门')"));
    const QString backup = folder.Path(QStringLiteral("earlier.BAK"));
    gConn->Close();
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), backup).ok);
    const DbJobResult restored = RestoreDatabase(folder.DbPath(), testsupport::TestDbKey(), backup);
    ASSERT_TRUE(restored.ok) << restored.description.toStdString();
    gConn->Open(folder.DbPath(), testsupport::TestDbKey());

    // The terminal delivers both again (it missed its acknowledgement), and a new record.
    const std::size_t t =
        PutTerminal(1, 1, 0,
                    {SwipeRecord("9999", 2026, 3, 15, 8, 30), Raw("30303031", "260230", "0831"),
                     SwipeRecord("0002", 2026, 3, 15, 8, 32)});
    std::vector<QString> results;
    ASSERT_TRUE(Run({T("1", "大门", 0, 0)}, &results));
    // The row whose date was emptied cannot be told from another record: it is filed once more.
    EXPECT_EQ(results, std::vector<QString>{"共3条：读取3，入库1，拒收1，重复1，已确认"});
    EXPECT_EQ(Lost(),
              (QStringList{"未登记卡(该卡未入员工资料库) |9999|2026-03-15|08:30|1|大门|||",
                           "考勤日期非法|0001||08:31|1|大门|||", "考勤日期非法|0001||08:31|1|大门|||"}));
    EXPECT_EQ(StopFlags(1, t), std::vector<int>{0});

    // The upgraded database is the program's own as well: backed up and restored again.
    gConn->Close();
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), backup + QStringLiteral("2")).ok);
    const DbJobResult again =
        RestoreDatabase(folder.DbPath(), testsupport::TestDbKey(), backup + QStringLiteral("2"));
    EXPECT_TRUE(again.ok) << again.description.toStdString();
    gConn->Open(folder.DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(Rows(QStringLiteral("select name from sqlite_master where name='IX_TransLost_Sent'")),
              QStringList{"IX_TransLost_Sent"});
    EXPECT_EQ(Rows(QStringLiteral("select F_Station<>'', F_Sent<>'' from T_Collect")),
              QStringList(3, QStringLiteral("1|1")));
}

TEST_F(Collect, FilingAnEmptyTableDoesNothing) {
    SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
    EXPECT_FALSE(collector.ProcessCollected());
    EXPECT_TRUE(view.events.isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

// The employees cannot be read: the filing fails and says why; no swipe is filed as an unknown card.
TEST_F(Collect, AFailedReadOfTheEmployeesIsTheFilingsFailureNotAnUnknownCard) {
    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("A"));
    Db().ExecuteNative(QStringLiteral("drop table T_Emp"));
    Db().ExecuteNative(
        QStringLiteral("create view T_Emp as select * from T_Emp_Moved_To_The_Archive_Of_The_Night_Shift"));
    SwipeCollector collector(Db(), QStringLiteral("管理员"), &view);
    EXPECT_FALSE(collector.ProcessCollected());
    EXPECT_EQ(Count("T_TransLost"), 0);
    EXPECT_EQ(Count("T_Trans"), 0);
    ASSERT_FALSE(view.events.filter(QStringLiteral("message:")).isEmpty());
    EXPECT_TRUE(view.events.filter(QStringLiteral("message:")).first().contains(QStringLiteral("保存未成功！")))
        << view.events.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select F_Flag from T_Collect")), QStringList{"1"});
}

}  // namespace
