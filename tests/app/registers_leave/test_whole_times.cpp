// A time entered with its hour alone is stored whole in every entry form of the registers.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "EntryForms.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

class WholeTimes : public regtest::EntryTest {};

// A box holding blanks alone (a wide one an input method gives, a no-break one) is as empty as one holding
// nothing, by the rule every number box is read by: beside a filled box it is 00; with the other box of the
// time it leaves no time, never "00:00", and the entry ends as one with both boxes empty does (field work
// writes its times as date literals, so its store refuses an empty one alike).
TEST_F(WholeTimes, AnHourWithAnEmptyMinuteIsStoredAsTheFullHourAndTwoEmptyBoxesAsNoTime) {
    const struct {
        const char* what;
        QString hour, minute;
        QString stored;
    } cases[] = {
        {"an empty minute", QStringLiteral("08"), QString(), QStringLiteral("08:00")},
        {"a minute of a wide blank", QStringLiteral("08"), QStringLiteral("\u3000"), QStringLiteral("08:00")},
        {"an hour of a no-break blank", QStringLiteral("\u00a0"), QStringLiteral("30"),
         QStringLiteral("00:30")},
        {"both empty", QString(), QString(), QString()},
        {"both of blanks", QStringLiteral("\u3000"), QStringLiteral("\u00a0"), QString()},
    };
    for (const regtest::EntryForm& c : regtest::kEntryForms) {
        for (const auto& t : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.what);
            for (const char* table : {"T_SJ", "T_JB", "T_WQ"})
                Sql(QStringLiteral("delete from %1").arg(table));
            boxes.Clear();
            std::unique_ptr<QDialog> f = Shown(c.open());
            FillAllButTimes(f.get());
            // Digits as typed; a blank as an input method commits it, as a box's keys take no blank (a paste
            // of blanks alone puts nothing in). The box holds it until it is left.
            auto enter = [&](const char* name, const QString& text) {
                auto* box = requireChild<QLineEdit>(f.get(), name);
                if (!box->isEnabled()) return;  // the re-check end of an overtime counted in hours
                TypeInto(box, QString());
                if (text.isEmpty() || text.at(0).isDigit())
                    QTest::keyClicks(box, text);
                else
                    testsupport::CommitText(box, text);
                ASSERT_EQ(box->text(), text);
            };
            enter("txtTime_0", t.hour);
            enter("txtTime_1", t.minute);
            enter("txtTime_2", QStringLiteral("17"));
            enter("txtTime_3", QString());
            QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
            const bool refusedByStore = t.stored.isEmpty() && std::string(c.name) == "field work";
            EXPECT_EQ(Prompts(), refusedByStore ? QStringList{"数据有误！"} : QStringList{});
            EXPECT_EQ(Rows(QString::fromLatin1(c.stored)),
                      refusedByStore ? QStringList{} : QStringList{t.stored});
        }
    }
}

}  // namespace
