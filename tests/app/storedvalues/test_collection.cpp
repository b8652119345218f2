// The collection's filing of a staged swipe, and the numbering of a new record, with one value of a row they
// read stored as another program would. A staged swipe is filed exactly as staged under the employee who
// holds its card, or rejected with a reason that names what could not be taken; it is never filed under
// another employee, nor with a date or time made over without a word. A new record never takes a number
// that was given before, and a kept number that cannot be read is told, never read as 0.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "OddValues.h"
#include "SettledTest.h"
#include "core/mdlConst.h"
#include "support/ModalDriver.h"
#include "support/TransactionWatch.h"
#include "terminals/frmSKao.h"
#include "ui/Application.h"

using oddvalues::Odd;

namespace {

QString Told(const testsupport::MsgBoxRecorder& rec) {
    QStringList out;
    for (const ui::MsgBoxCall& c : rec.Calls()) out << c.prompt;
    return out.join('\n');
}

bool Escaped(const QString& told) {
    return told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0));
}

// ---- The collection ----

// A swipe of E01's card staged by another writer, waiting to be filed; E02 holds a card of his own.
const char* const kStaged = "F_WorkNo='C01'";
const char* const kHolder = "F_EmpID='E01'";

struct CollectRow {
    const char* table;
    const char* row;
};
const CollectRow kCollectRows[] = {{"T_Collect", kStaged}, {"T_Emp", kHolder}};

struct CollectCase {
    CollectRow at;
    oddvalues::Kind kind;
};

class Collection : public SettledTest, public ::testing::WithParamInterface<CollectCase> {
protected:
    void SetUp() override {
        SettledTest::SetUp();
        Exec("UPDATE T_Emp SET F_CardID='C02' WHERE F_EmpID='E02'");
        Exec(
            "INSERT INTO T_Collect (F_WorkNo, F_KQDate, F_KQTime, F_DcuID, F_Door, F_Flag) VALUES ('C01', "
            "'2004-03-20', '08:30', '1', 'Gate一', '1')");
        Settle();
    }
    // 重写数据库 in the collection window, answered yes; what it told. The window locks itself while the
    // filing's transaction is open, which the harness would take for a question.
    QString Refile() {
        testsupport::TransactionWatchPause pause;
        testsupport::MsgBoxRecorder rec;
        rec.Answer(ui::vbYes);
        auto form = std::make_unique<frmSKao>();
        form->show();
        QApplication::processEvents();
        auto* refile = form->findChild<QPushButton*>(QStringLiteral("Command1"));
        EXPECT_NE(refile, nullptr);
        if (refile) QTest::mouseClick(refile, Qt::LeftButton);
        return Told(rec);
    }
};

TEST_P(Collection, ASwipeIsFiledAsStagedUnderItsHolderOrRejectedNamingWhy) {
    const CollectRow& at = GetParam().at;
    const QString table = QString::fromLatin1(at.table), row = QString::fromUtf8(at.row);
    const QStringList trans = Stored("select count(*) from T_Trans"),
                      lost = Stored("select count(*) from T_TransLost");
    const QString holder = Stored(QStringLiteral("select rowid from T_Emp where ") + kHolder).value(0);
    QStringList faults;
    const std::vector<Odd> odds = oddvalues::OddsOfRow(conn, table, row, {}, {GetParam().kind});
    for (const Odd& odd : odds) {
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        // The swipe and its card's holders, as stored.
        const QStringList staged = Stored(
            "select ifnull(F_WorkNo,''),ifnull(F_KQDate,''),ifnull(F_KQTime,''),ifnull(F_DcuID,''),"
            "ifnull(F_Door,'') from T_Collect");
        const QStringList e01 = Stored(
            "select F_EmpID,ifnull(F_Name,''),ifnull(F_Dept,''),ifnull(F_CardID,'') "
            "from T_Emp where rowid=" +
            holder);
        const QString told = Refile();
        if (Escaped(told)) faults << odd.Name() + ": an exception escaped: " + told;
        const QStringList filed = Stored(
            QStringLiteral(
                "select F_CardID,F_Date,F_Time,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept from T_Trans where "
                "F_ID>%1")
                .arg(trans.value(0)));
        const QStringList rejected = Stored(
            QStringLiteral("select F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door,F_Sent from T_TransLost "
                           "where F_ID>%1")
                .arg(lost.value(0)));
        const QString value = odd.value.isNull() ? QString() : odd.value.toString();
        if (filed.size() + rejected.size() != staged.size()) {
            // Left waiting: only when the window said why, naming the column.
            if (!told.contains(odd.column.name))
                faults << odd.Name() + QStringLiteral(": %1 filed, %2 rejected of %3 staged; told: %4")
                                           .arg(filed.size())
                                           .arg(rejected.size())
                                           .arg(staged.size())
                                           .arg(told);
            continue;
        }
        if (!filed.isEmpty()) {
            // The swipe as staged, under the employee who holds its card, his values as stored.
            const QString expected = staged.value(0) + '|' + e01.value(0).section('|', 0, 2);
            if (filed.value(0) != expected)
                faults << odd.Name() + ": filed as " + filed.value(0) + " where " + expected + " was staged";
            continue;
        }
        const QString reason = rejected.value(0).section('|', 0, 0);
        const QString kept = rejected.value(0).section('|', 1);
        if (reason.trimmed().isEmpty()) faults << odd.Name() + ": rejected without a reason";
        if (table == QLatin1String("T_Collect")) {
            // The odd value is kept in the rejected swipe (what the terminal sent, or its column).
            if (!value.isEmpty() && !kept.contains(value))
                faults << odd.Name() + ": rejected as " + rejected.value(0) + ", the value lost";
        } else if (odd.column.name == QLatin1String("F_CardID") && !value.isEmpty() &&
                   value.trimmed().compare(QStringLiteral("C01"), Qt::CaseInsensitive) == 0 &&
                   !reason.contains(e01.value(0).section('|', 0, 0))) {
            // His card as the swipe reads it, stored another way: the rejection names him.
            faults << odd.Name() + ": rejected as “" + reason +
                          "”, not naming the employee who holds the card";
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::vector<CollectCase> CollectCases() {
    std::vector<CollectCase> out;
    for (const CollectRow& at : kCollectRows)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(at.table)))
            out.push_back(CollectCase{at, k});
    return out;
}

INSTANTIATE_TEST_SUITE_P(TheCollection, Collection, ::testing::ValuesIn(CollectCases()),
                         [](const ::testing::TestParamInfo<CollectCase>& i) {
                             return QStringLiteral("%1_%2")
                                 .arg(QString::fromLatin1(i.param.at.table), oddvalues::KindTag(i.param.kind))
                                 .toStdString();
                         });

// ---- The numbering of a new record ----

// The departments once numbered up to 9 (those past the largest stored since deleted): a new department
// takes 10 or a number past it, never one given before.
class Numbering : public SettledTest, public ::testing::WithParamInterface<oddvalues::Kind> {
protected:
    void SetUp() override {
        SettledTest::SetUp();
        Exec("DELETE FROM T_LastID");
        Exec("INSERT INTO T_LastID (F_Table, F_LastID) VALUES ('T_Dept', 9)");
        Settle();
    }
    // A department added in the department list as the user adds one; what was told.
    QString AddDepartment() {
        testsupport::MsgBoxRecorder rec;
        std::unique_ptr<QWidget> list(Items(C_ITEM_DEPT));
        list->resize(900, 500);
        list->show();
        QApplication::processEvents();
        testsupport::ModalDriver driver([&](QWidget* editor) {
            auto* name = editor->findChild<QLineEdit*>(QStringLiteral("txtName"));
            if (!name) {
                editor->close();
                return;
            }
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("Dept10"));
            auto* save = editor->findChild<QPushButton*>(QStringLiteral("cmdSaveClose"));
            if (save) QTest::mouseClick(save, Qt::LeftButton);
            if (editor->isVisible()) {
                rec.Answer(ui::vbNo);
                editor->close();
            }
        });
        auto* add = list->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
        EXPECT_NE(add, nullptr);
        if (add) QTest::mouseClick(add, Qt::LeftButton);
        driver.Done();
        return Told(rec);
    }
};

TEST_P(Numbering, ANewRecordNeverTakesANumberGivenBeforeAndAnUnreadableOneIsTold) {
    const QString row = QStringLiteral("F_Table='T_Dept'");
    QStringList faults;
    const std::vector<Odd> odds =
        oddvalues::OddsOfRow(conn, QStringLiteral("T_LastID"), row, {}, {GetParam()});
    for (const Odd& odd : odds) {
        // A table name one character longer than its column is another table's: not the departments'.
        if (odd.column.name == QLatin1String("F_Table") && odd.kind == oddvalues::Kind::TooLong) continue;
        Restore();
        oddvalues::Store(folder->DbPath(), odd, row);
        const int largest = Stored("select max(F_ID) from T_Dept").value(0).toInt();
        const QString told = AddDepartment();
        if (Escaped(told)) faults << odd.Name() + ": an exception escaped: " + told;
        const QStringList added = Stored("select F_ID from T_Dept where F_Name='Dept10'");
        // A kept number that is no number is told, whatever the new record then takes.
        const bool toldKept = told.contains(odd.column.name) || told.contains(QLatin1String("T_LastID"));
        if (odd.kind == oddvalues::Kind::TextInNumber && !toldKept)
            faults << odd.Name() + ": the kept number was read without a word; told: " + told;
        if (added.isEmpty()) {
            if (!toldKept) faults << odd.Name() + ": not added, and the kept number not named; told: " + told;
            continue;
        }
        if (added.value(0).toInt() <= std::max(9, largest))
            faults << odd.Name() +
                          QStringLiteral(": the new department took number %1, given before (kept: 9)")
                              .arg(added.value(0)) +
                          (told.isEmpty() ? QString() : "; told: " + told);
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TheKeptNumbers, Numbering, ::testing::ValuesIn(oddvalues::KindsOfTable(QStringLiteral("T_LastID"))),
    [](const ::testing::TestParamInfo<oddvalues::Kind>& i) {
        return QStringLiteral("T_LastID_%1").arg(oddvalues::KindTag(i.param)).toStdString();
    });

}  // namespace
