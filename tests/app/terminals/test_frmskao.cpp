#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "CollectTest.h"
#include "Terminal.h"
#include "grid/FlexGrid.h"
#include "shell/modForms.h"
#include "support/Arrows.h"
#include "support/Widgets.h"
#include "terminals/frmSKao.h"
#include "terminals/frmSetRate.h"

namespace {

using testsupport::requireChild;
using testsupport::UserClick;

class SKao : public CollectTest {
protected:
    std::unique_ptr<frmSKao> Open() {
        auto form = std::make_unique<frmSKao>();
        had = requireChild<grid::FlexGrid>(form.get(), QStringLiteral("msfHad"));
        sel = requireChild<grid::FlexGrid>(form.get(), QStringLiteral("msfSel"));
        state = requireChild<QLabel>(form.get(), QStringLiteral("lblState"));
        return form;
    }
    QPushButton* Button(QWidget* form, const char* name) {
        return requireChild<QPushButton>(form, QString::fromLatin1(name));
    }
    // Column `col` of every data row.
    static QStringList Column(grid::FlexGrid* g, int col) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    static QStringList Row(grid::FlexGrid* g, int row) {
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(row, c);
        return out;
    }

    grid::FlexGrid* had = nullptr;
    grid::FlexGrid* sel = nullptr;
    QLabel* state = nullptr;
};

TEST_F(SKao, ListsTheRegisterInAddressOrder) {
    Register(QStringLiteral("10"), QStringLiteral("十号"), 3, 3);
    Register(QStringLiteral("2"), QStringLiteral("二号"), 1, 2);
    Register(QStringLiteral("1"), QStringLiteral("一号"), 0, 0);
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("考勤机刷卡"));
    ASSERT_EQ(had->Cols(), 6);
    EXPECT_EQ(sel->Cols(), 7);
    EXPECT_EQ(Row(had, 0), (QStringList{"地址 ", "考勤机名称", "COMM端口", "通讯速率  ", "", ""}));
    EXPECT_EQ(sel->TextMatrix(0, 6), QStringLiteral("采集状态"));
    EXPECT_EQ(had->ColWidth(4), 0);
    EXPECT_EQ(had->ColWidth(5), 0);
    EXPECT_EQ(sel->ColWidth(5), 0);
    ASSERT_EQ(had->Rows(), 4);
    EXPECT_EQ(Row(had, 1), (QStringList{"1", "一号", "Com1", "9600bps", "0", "0"}));
    EXPECT_EQ(Row(had, 2), (QStringList{"2", "二号", "Com2", "38400bps", "1", "2"}));
    EXPECT_EQ(Row(had, 3), (QStringList{"10", "十号", "Com4", "57600bps", "3", "3"}));
    EXPECT_EQ(sel->Rows(), sel->FixedRows());
    EXPECT_TRUE(Button(form.get(), "cmdAdd")->isEnabled());
    EXPECT_TRUE(Button(form.get(), "cmdAddAll")->isEnabled());
    EXPECT_FALSE(Button(form.get(), "cmdDel")->isEnabled());
    EXPECT_FALSE(Button(form.get(), "cmdDelAll")->isEnabled());
    EXPECT_FALSE(Button(form.get(), "cmdOK")->isEnabled());
}

// A terminal whose port or speed another program stored so that the register cannot read it is not offered
// (a run would reach it on the first port and speed) but named; the others are listed and can be chosen.
TEST_F(SKao, ATerminalWhosePortOrSpeedCannotBeReadIsNamedTheOthersListed) {
    Register(QStringLiteral("1"), QStringLiteral("一号"), 0, 0);
    Register(QStringLiteral("3"), QStringLiteral("三号"), 1, 2);
    OtherProgram(
        QStringLiteral("insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values"
                       "('二号门','2','x','70000'),('四号门','4','1','7x')"));
    auto form = Open();
    EXPECT_EQ(Column(had, 1), (QStringList{"一号", "三号"}));
    EXPECT_EQ(Column(had, 4), (QStringList{"0", "1"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral(
                  "以下考勤机的通讯端口或通讯速率无法读取，未列出，不能采集：\r\n"
                  "二号门：类型不匹配（F_Comm、F_CommSpeed）\r\n四号门：类型不匹配（F_CommSpeed）\r\n\r\n"
                  "请在考勤机设置中修改这些考勤机，重新选择通讯端口和通讯速率。"));
    EXPECT_TRUE(Button(form.get(), "cmdAddAll")->isEnabled());
}

TEST_F(SKao, MovesRowsBetweenTheLists) {
    for (const char* a : {"1", "2", "3"}) Register(QString::fromLatin1(a), QStringLiteral("机") + a, 0, 0);
    auto form = Open();
    state->setText(QStringLiteral("处理完毕。"));

    Button(form.get(), "cmdAddAll")->click();
    EXPECT_EQ(Column(sel, 0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(had->Rows(), had->FixedRows());
    EXPECT_TRUE(state->text().isEmpty());
    EXPECT_FALSE(Button(form.get(), "cmdAdd")->isEnabled());
    EXPECT_TRUE(Button(form.get(), "cmdOK")->isEnabled());

    // One row back by double-click: the current one.
    sel->SetRow(2);
    emit sel->DblClick();
    EXPECT_EQ(Column(sel, 0), (QStringList{"3", "1"}));
    EXPECT_EQ(Column(had, 0), QStringList{"2"});

    // All back: the result column stays behind, the order turns round again.
    sel->SetTextMatrix(1, 6, QStringLiteral("无法连接"));
    Button(form.get(), "cmdDelAll")->click();
    EXPECT_EQ(Column(had, 0), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(had->Cols(), 6);
    EXPECT_EQ(Row(had, 3), (QStringList{"3", "机3", "Com1", "9600bps", "0", "0"}));
    EXPECT_FALSE(Button(form.get(), "cmdDel")->isEnabled());
    EXPECT_FALSE(Button(form.get(), "cmdOK")->isEnabled());

    // A disabled button is not reached by a double-click either.
    emit sel->DblClick();
    EXPECT_EQ(had->Rows(), 4);

    had->SetRow(1);
    Button(form.get(), "cmdAdd")->click();
    EXPECT_EQ(Column(sel, 0), QStringList{"2"});
    EXPECT_EQ(sel->TextMatrix(1, 6), QString());
}

TEST_F(SKao, StartRunsTheCollectionAndShowsEachResult) {
    AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"),
                QStringLiteral("0001"));
    Register(QStringLiteral("1"), QStringLiteral("大门"), 1, 0);
    Register(QStringLiteral("2"), QStringLiteral("后门"), 2, 0);  // actually on COM1 at 19200
    Register(QStringLiteral("3"), QStringLiteral("空机"), 1, 0);
    const std::size_t gate = PutTerminal(
        2, 1, 0,
        {termsim::SwipeRecord("0001", 2026, 3, 15, 8, 0), termsim::SwipeRecord("0001", 2026, 3, 15, 17, 0)});
    PutTerminal(1, 2, 1, {termsim::SwipeRecord("0001", 2026, 3, 16, 8, 0)});
    PutTerminal(2, 3, 0, {});
    auto form = Open();
    Button(form.get(), "cmdAddAll")->click();
    // The search for 后门 probes COM1 at 57600 for about a second: the state line says so meanwhile.
    // Every text the state line shows during the run is kept, so a slow machine cannot miss the moment.
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shown.isEmpty() || shown.last() != state->text()) shown << state->text();
    });
    watch.start(20);
    QTest::mouseClick(Button(form.get(), "cmdOK"), Qt::LeftButton);
    watch.stop();
    EXPECT_TRUE(shown.contains(QStringLiteral("正在连接考勤机[后门]：Com1，57600bps")))
        << shown.join('\n').toStdString();

    EXPECT_EQ(state->text(), QStringLiteral("处理完毕。"));
    EXPECT_EQ(Column(sel, 0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(Column(sel, 6),
              (QStringList{"0", "共1条：读取1，入库1，拒收0，已确认", "共2条：读取2，入库2，拒收0，已确认"}));
    // The result column is wide enough for the longest result.
    for (const QString& text : Column(sel, 6))
        EXPECT_GE(sel->columnWidth(6), sel->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    // The list keeps the registered port and speed of the terminal that was found elsewhere.
    EXPECT_EQ(Row(sel, 2).mid(2, 4), (QStringList{"Com3", "9600bps", "2", "0"}));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(frmProg::IsLoaded());
    EXPECT_EQ(Count("T_Trans"), 3);
    EXPECT_EQ(StopFlags(2, gate), std::vector<int>{0});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows(QStringLiteral("select F_Operator from T_Log")), QStringList(4, QStringLiteral("管理员")));
}

// The register read again at 开始 fails (another program took the table away meanwhile): told, and nothing
// is collected with the port and speed listed when the window opened.
TEST_F(SKao, ARegisterThatCannotBeReadAgainAtTheStartIsToldAndNothingIsCollected) {
    AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"),
                QStringLiteral("0001"));
    Register(QStringLiteral("1"), QStringLiteral("大门"), 0, 0);
    PutTerminal(1, 1, 0, {termsim::SwipeRecord("0001", 2026, 3, 16, 8, 0)});
    auto form = Open();
    Button(form.get(), "cmdAddAll")->click();
    OtherProgram(QStringLiteral("ALTER TABLE T_KQJ RENAME TO T_KQJ_Moved"));
    QTest::mouseClick(Button(form.get(), "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(state->text(), QStringLiteral("处理失败！"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("读取数据未成功！")))
        << boxes.Last().prompt.toStdString();
    EXPECT_EQ(Count("T_Collect"), 0);
    EXPECT_EQ(Count("T_Trans"), 0);
    EXPECT_EQ(Column(sel, 6), QStringList{QString()});
}

// A run whose terminal kept its records never looks finished: the closing line says what went wrong.
TEST_F(SKao, ClosingLineNamesWhatWentWrong) {
    Register(QStringLiteral("1"), QStringLiteral("大门"), 0, 0);
    Register(QStringLiteral("2"), QStringLiteral("后门"), 0, 0);
    PutTerminal(1, 1, 0, {termsim::SwipeRecord("0001", 2026, 3, 15, 8, 0)});
    PutTerminal(1, 2, 0, termsim::MakeRecords(3, 1, 2026, 3, 16));
    // The list runs 2 before 1: terminal 2's third record cannot be read, terminal 1 misses its
    // acknowledgement.
    Line(1).InjectFault(termsim::Fault::LoseRequest(), 1, 2, 0x2E);
    Line(1).InjectFault(termsim::Fault::Silence(), 1, 3, 0x21);
    Line(1).InjectFault(termsim::Fault::Silence(), 3, 1, 0x22);  // and its repeats
    auto form = Open();
    QTest::mouseClick(Button(form.get(), "cmdAddAll"), Qt::LeftButton);
    QTest::mouseClick(Button(form.get(), "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(Column(sel, 6), (QStringList{"共3条：第3条读取出错，未入库，记录留在考勤机中",
                                           "共1条：读取1，入库0，拒收1，终端未确认采集结果"}));
    EXPECT_EQ(state->text(),
              QStringLiteral("处理完毕，但有考勤机未成功：读取出错，记录未入库、终端未确认采集结果。"
                             "请查看采集状态，必要时再次采集。"));
    EXPECT_TRUE(Button(form.get(), "cmdOK")->isEnabled());
    EXPECT_EQ(Button(form.get(), "cmdCancel")->text(), QStringLiteral("关闭(&X)"));
}

// While the run reads a terminal the window paints and its cancel button, or Esc, ends the run at once
// while no other window takes input: the run reads no record after the one under way, the terminal keeps
// its records, and the port is given back once the exchange under way has ended.
TEST_F(SKao, CancelDuringTheCollectionReturnsAtOnce) {
    Register(QStringLiteral("1"), QStringLiteral("大门"), 0, 0);
    const std::size_t t = PutTerminal(1, 1, 0, termsim::MakeRecords(3000, 5, 2026, 1, 1));
    Line(1).SetPacing(true);  // about ten seconds at 9600 baud
    QPushButton other(QStringLiteral("另一个窗口"));
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    auto form = Open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Where the user dragged it: the window system moves the window, not the program.
    form->windowHandle()->setPosition(QPoint(140, 90));
    QTRY_COMPARE(form->geometry().topLeft(), QPoint(140, 90));
    QTest::mouseClick(Button(form.get(), "cmdAddAll"), Qt::LeftButton);
    QPushButton* cancel = Button(form.get(), "cmdCancel");
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "cancel button");
        bool wasReading = false, cancelUsable = false;
        QString caption;
        otherClicks = 0;
        // Once the run has read a few records: a click on the other window, then the cancel.
        const std::size_t before = Exchanged();
        std::size_t atCancel = 0;
        QTimer reading;
        reading.setInterval(5);
        QObject::connect(&reading, &QTimer::timeout, [&] {
            if (Exchanged() < before + 20) return;
            reading.stop();
            wasReading = frmProg::IsLoaded();
            cancelUsable = cancel->isEnabled() && cancel->isVisible();
            caption = cancel->text();
            UserClick(&other);
            atCancel = Exchanged();
            if (byEsc)
                QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
            else
                UserClick(cancel);
        });
        reading.start();
        UserClick(Button(form.get(), "cmdOK"));
        reading.stop();
        ASSERT_GT(atCancel, 0u) << "the run ended before it was cancelled";
        EXPECT_TRUE(wasReading);
        EXPECT_TRUE(cancelUsable);
        EXPECT_EQ(caption, QStringLiteral("取消(&C)"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->geometry().topLeft(), QPoint(140, 90)) << "the window stays where the user put it";
        EXPECT_EQ(otherClicks, 0) << "another window took a click during the collection";
        UserClick(&other);
        EXPECT_EQ(otherClicks, 1) << "the other window takes clicks again after the collection";
        EXPECT_EQ(state->text(), QStringLiteral("采集已取消，未采集完的考勤机保留其记录。"));
        EXPECT_EQ(Column(sel, 6), QStringList{"已取消，记录留在考勤机中"});
        EXPECT_TRUE(Button(form.get(), "cmdOK")->isEnabled());
        EXPECT_FALSE(frmProg::IsLoaded());
        EXPECT_EQ(Count("T_Trans"), 0);
        EXPECT_TRUE(PortIsFree(1));
        EXPECT_LE(Exchanged() - atCancel, 1u) << "the run went on reading after the cancel";
        EXPECT_TRUE(StopFlags(1, t).empty());
        EXPECT_EQ(Stored(1, t), 3000u);
    }
}

TEST_F(SKao, RefilingAsksFirstAndSaysWhenThereIsNothing) {
    auto form = Open();
    QPushButton* refile = Button(form.get(), "Command1");

    boxes.Answer(ui::vbNo);
    Stage(QStringLiteral("0001"), QStringLiteral("2026-03-15"), QStringLiteral("08:00"), QStringLiteral("1"),
          QStringLiteral("大门"));
    refile->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().title, QStringLiteral("警告"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral("注意：当遇到，正确采集数据，而写数据库出错时，用此功能；\r\n\r\n"
                             "请慎用，您真的要用此功能吗？"));
    EXPECT_EQ(Count("T_TransLost"), 0);

    boxes.Answer(ui::vbYes);
    refile->click();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Rows(QStringLiteral("select F_ErrMsg,F_Door from T_TransLost")),
              QStringList{"未登记卡(该卡未入员工资料库) |大门"});
    EXPECT_TRUE(form->isEnabled());

    Db().Execute(QStringLiteral("delete from T_Collect"));
    boxes.Answer(ui::vbYes);
    refile->click();
    ASSERT_EQ(boxes.Count(), 4);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("无数据或写数据出错！"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
}

// Nine staged records, all unusable and alike once their unusable parts are emptied, filed by 重写数据库:
// nine rejected swipes. The same nine staged and refiled once more add none.
TEST_F(SKao, RefilingKeepsDistinctRejectedRecordsApart) {
    const QString degree(QChar(176));
    const QStringList staged = {
        "|2026-02-30|24:10",
        "A" + degree + "BC|2026-03-01|08:00",
        "X" + degree + "YZ|2026-03-01|08:00",
        "0007|2026-02-30|08:00",
        "0007|2026-02-31|08:00",
        "0008|2026-13-01|25:00",
        "0008|2026-14-02|26:00",
        "0008|2026-15-03|27:00",
        "9999|2026-03-01|08:00",
    };
    auto stageAll = [&] {
        for (const QString& r : staged) {
            const QStringList p = r.split(u'|');
            Stage(p[0], p[1], p[2], QStringLiteral("1"), QStringLiteral("大门"));
        }
    };
    auto form = Open();
    QPushButton* refile = Button(form.get(), "Command1");
    stageAll();
    boxes.Answer(ui::vbYes);
    QTest::mouseClick(refile, Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Rows(QStringLiteral("select F_ErrMsg,F_CardID,F_Date,F_Time from T_TransLost order by F_ID")),
              (QStringList{
                  "卡号为空-考勤日期非法-考勤时间非法|||",
                  "考勤日期非法|0007||08:00",
                  "考勤日期非法|0007||08:00",
                  "考勤日期非法-考勤时间非法|0008||",
                  "考勤日期非法-考勤时间非法|0008||",
                  "考勤日期非法-考勤时间非法|0008||",
                  "未登记卡(该卡未入员工资料库) |9999|2026-03-01|08:00",
                  "卡号不正常||2026-03-01|08:00",
                  "卡号不正常||2026-03-01|08:00",
              }));

    stageAll();
    boxes.Answer(ui::vbYes);
    QTest::mouseClick(refile, Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 2) << "the second refiling found rows to file and reported no failure";
    EXPECT_EQ(Count("T_TransLost"), 9);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from T_Collect where F_Flag='2'")), QStringList{"18"});
}

// The port and speed are taken from the register when the run starts: a change the speed dialog made while
// the window was open is used at once, without a search of the ports.
TEST_F(SKao, PortAndSpeedChangedWhileTheWindowIsOpenAreUsedAtOnce) {
    AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"),
                QStringLiteral("0001"));
    Register(QStringLiteral("5"), QStringLiteral("后门"), 1, 0);
    const std::size_t t = PutTerminal(2, 5, 0, {termsim::SwipeRecord("0001", 2026, 3, 15, 8, 0)});
    auto form = Open();
    QTest::mouseClick(Button(form.get(), "cmdAddAll"), Qt::LeftButton);

    const std::unique_ptr<frmSetRate> rate = OpenSetRate(5, QStringLiteral("后门"), 1, 0);
    SetSpeed(*rate, 2);
    ASSERT_EQ(boxes.Count(), 1);
    ASSERT_EQ(boxes.Last().prompt, QStringLiteral("设置通讯速率和通讯端口成功"));
    ASSERT_EQ(Line(2).Terminal(t).speedIndex, 2);

    Line(2).ClearExchanges();
    QTest::mouseClick(Button(form.get(), "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(Column(sel, 6), QStringList{"共1条：读取1，入库1，拒收0，已确认"});
    EXPECT_EQ(Row(sel, 1).mid(2, 4), (QStringList{"Com2", "38400bps", "1", "2"}));
    // One readiness probe, at the new speed: no search.
    int probes = 0;
    for (const auto& e : Line(2).Exchanges()) probes += e.request.substr(3, 2) == "20";
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(Line(2).LineBaud(), 38400);
    EXPECT_EQ(StopFlags(2, t), std::vector<int>{0});
}

TEST_F(SKao, StartWithoutTheLibraryFails) {
    Register(QStringLiteral("1"), QStringLiteral("大门"), 0, 0);
    Quelvix::SetLibraryFile(folder.Path(QStringLiteral("libquelvix.so")));
    auto form = Open();
    Button(form.get(), "cmdAddAll")->click();
    Button(form.get(), "cmdOK")->click();
    EXPECT_EQ(state->text(), QStringLiteral("处理失败！"));
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(SKao, MainWindowOpensItByName) {
    forms::RegisterAllWindows();
    ASSERT_TRUE(forms::IsRegistered(QStringLiteral("frmSKao")));
    QWidget* w = forms::Instance(QStringLiteral("frmSKao"), nullptr);
    EXPECT_NE(qobject_cast<frmSKao*>(w), nullptr);
    delete w;
}

}  // namespace

// A collection whose filing failed, then 重写数据库 once the database takes rows again: the status line and
// the terminal's row tell what the re-filing did, not the failure that came before it.
TEST_F(SKao, RefilingAfterAFailedFilingShowsItsOutcome) {
    struct Case {
        const char* name;
        QString trigger;       // makes the run fail, dropped before the re-filing
        QString failedState;   // the status line after the run
        QString failedRow;     // the terminal's row after the run
    };
    const QString lines = QStringLiteral("。请查看采集状态，必要时再次采集。");
    const Case cases[] = {
        {"the filing of the swipes fails",
         "create trigger Fail before insert on T_Trans begin select raise(abort, '磁盘已满'); end",
         QStringLiteral("处理完毕，但有考勤机未成功：写数据库出错，记录未入库") + lines,
         QStringLiteral("共3条：读取3，写数据库出错，未入库，记录留在考勤机中")},
        {"the log after the staging fails",
         "create trigger Fail before insert on T_Log when new.F_Note like '完成%' begin select "
         "raise(abort, '磁盘已满'); end",
         QStringLiteral("处理失败！"), QStringLiteral("写数据库出错，记录留在考勤机中")},
    };
    AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"),
                QStringLiteral("0001"));
    Register(QStringLiteral("1"), QStringLiteral("大门"), 0, 0);
    // Two swipes of a known card, one of a card nobody holds.
    const std::vector<std::string> records{termsim::SwipeRecord("0001", 2026, 3, 15, 8, 0),
                                           termsim::SwipeRecord("0001", 2026, 3, 15, 17, 0),
                                           termsim::SwipeRecord("9999", 2026, 3, 15, 9, 0)};
    const std::size_t t = PutTerminal(1, 1, 0, records);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute(QStringLiteral("delete from T_Trans"));
        Db().Execute(QStringLiteral("delete from T_TransLost"));
        Db().Execute(QStringLiteral("delete from T_Collect"));
        Line(1).WithTerminal(t, [&](termsim::TerminalState& s) {
            s.records = records;
            s.delivered = 0;
        });
        Db().ExecuteNative(c.trigger);
        auto form = Open();
        QTest::mouseClick(Button(form.get(), "cmdAddAll"), Qt::LeftButton);
        boxes.Clear();
        QTest::mouseClick(Button(form.get(), "cmdOK"), Qt::LeftButton);
        ASSERT_EQ(state->text(), c.failedState);
        ASSERT_EQ(Column(sel, 6), QStringList{c.failedRow});
        ASSERT_EQ(Count("T_Trans"), 0);
        ASSERT_EQ(Stored(1, t), 3u) << "the terminal keeps its records";

        Db().ExecuteNative(QStringLiteral("drop trigger Fail"));
        boxes.Answer(ui::vbYes);
        QTest::mouseClick(Button(form.get(), "Command1"), Qt::LeftButton);
        EXPECT_EQ(Rows(QStringLiteral("select F_CardID,F_Time from T_Trans order by F_Time")),
                  (QStringList{"0001|08:00", "0001|17:00"}));
        EXPECT_EQ(Rows(QStringLiteral("select F_CardID from T_TransLost")), QStringList{"9999"});
        EXPECT_EQ(state->text(), QStringLiteral("重写数据库完毕：入库2，拒收1。有考勤机未成功：记录已重写入库，"
                                                "但仍留在考勤机中") + lines);
        EXPECT_EQ(Column(sel, 6), QStringList{QStringLiteral("共3条：读取3，重写数据库：入库2，拒收1，记录留在考勤机中")});
    }
}
