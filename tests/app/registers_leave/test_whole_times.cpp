// A time entered with its hour alone is stored whole in every entry form of the registers.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "RegTest.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmWQinE.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

class WholeTimes : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddEmployee("001", "张三", "生产部");
        AddEmployee("900", "王经理", "办公室", "", true);
    }
};

TEST_F(WholeTimes, AnHourWithAnEmptyMinuteIsStoredAsTheFullHour) {
    struct Case {
        const char* form;
        std::function<std::unique_ptr<QDialog>()> open;
        const char* stored;  // the start time as stored
    } cases[] = {
        {"leave",
         [] {
             auto f = std::make_unique<frmJiaQE>();
             f->LeaveKind = QK_SJ;
             return std::unique_ptr<QDialog>(std::move(f));
         },
         "select F_TimeFr from T_SJ"},
        {"overtime", [] { return std::unique_ptr<QDialog>(std::make_unique<frmJBanE>()); },
         "select F_TimeFr from T_JB"},
        {"field work", [] { return std::unique_ptr<QDialog>(std::make_unique<frmWQinE>()); },
         "select F_TimeFr from T_WQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        boxes.Clear();
        std::unique_ptr<QDialog> f = c.open();
        f->show();
        // What is in a box goes, and the user's keys take its place.
        auto type = [&](const char* name, const char* text) {
            auto* box = requireChild<QLineEdit>(f.get(), name);
            QTest::keyClick(box, Qt::Key_End);
            for (qsizetype n = box->text().size(); n > 0; --n) QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, QString::fromLatin1(text));
        };
        type("txtEmpID", "001");
        for (const char* date : {"dtDate", "dtDate_0"})
            if (auto* d = f->findChild<QDateEdit*>(date)) d->setDate(QDate(2026, 5, 4));
        if (auto* d = f->findChild<QDateEdit*>("dtDate_1")) d->setDate(QDate(2026, 5, 5));
        if (f->findChild<QLineEdit*>("txtHour")) type("txtHour", "2");
        type("txtTime_0", "08");
        type("txtTime_1", "");
        type("txtTime_2", "17");
        type("txtTime_3", "");
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(c.stored), QStringList{"08:00"});
    }
}

}  // namespace
