// Keys and refusals of the register entry forms, typed into the real boxes.
#include <QApplication>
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
#include "support/MsgBoxRecorder.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

class EntryKeys : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddEmployee("001", "张三", "生产部");
        AddEmployee("900", "王经理", "办公室", "", true);
    }
    static std::unique_ptr<QDialog> Shown(std::unique_ptr<QDialog> f) {
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    // Clicks into a box, takes out what is there and types.
    static void TypeInto(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_End);
        for (qsizetype n = box->text().size(); n > 0; --n) QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
};

struct Form {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    const char* stored;  // the start time as stored
};

const Form kForms[] = {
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

// Tab leaves a digit box as it leaves any box: the minute typed out of range is clamped on leaving, and the
// hour typed next goes into the hour box alone.
TEST_F(EntryKeys, TabAndShiftTabLeaveTheDigitBoxes) {
    for (const Form& c : kForms) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        testsupport::BeepCounter beeps;
        std::unique_ptr<QDialog> f = Shown(c.open());
        auto* hour = requireChild<QLineEdit>(f.get(), "txtTime_0");
        auto* minute = requireChild<QLineEdit>(f.get(), "txtTime_1");
        TypeInto(requireChild<QLineEdit>(f.get(), "txtEmpID"), "001");
        for (const char* date : {"dtDate", "dtDate_0"})
            if (auto* d = f->findChild<QDateEdit*>(date)) d->setDate(QDate(2026, 5, 4));
        if (auto* d = f->findChild<QDateEdit*>("dtDate_1")) d->setDate(QDate(2026, 5, 5));
        if (auto* h = f->findChild<QLineEdit*>("txtHour")) TypeInto(h, "2");

        TypeInto(minute, "75");
        QTest::keyClick(minute, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), minute);
        EXPECT_EQ(minute->text(), "59");
        // Shift+Tab from the hour box goes back before it.
        TypeInto(hour, "9");
        QTest::keyClick(hour, Qt::Key_Backtab);
        EXPECT_NE(QApplication::focusWidget(), hour);
        EXPECT_EQ(hour->text(), "9");
        EXPECT_EQ(beeps.Count(), 0);

        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(c.stored), QStringList{"09:59"});
    }
}

// Only digits go into a digit box; a letter is refused with a beep and the focus stays.
TEST_F(EntryKeys, LettersAreStillRefusedInTheDigitBoxes) {
    std::unique_ptr<QDialog> f = Shown(kForms[1].open());
    auto* minute = requireChild<QLineEdit>(f.get(), "txtTime_1");
    testsupport::BeepCounter beeps;
    TypeInto(minute, "3x");
    EXPECT_EQ(minute->text(), "3");
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), minute);
}

// A leave whose hours per day are empty or not above 0 would count nothing: refused, nothing stored.
TEST_F(EntryKeys, LeaveRefusesMissingOrNonPositiveHoursPerDay) {
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "每天统计小时不能为空，请输入！"},
        {"0", "每天统计小时必须大于0，请重新输入！"},
        {"00", "每天统计小时必须大于0，请重新输入！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        std::unique_ptr<QDialog> f = Shown(kForms[0].open());
        TypeInto(requireChild<QLineEdit>(f.get(), "txtEmpID"), "001");
        auto* hours = requireChild<QLineEdit>(f.get(), "txtHour");
        TypeInto(hours, QString::fromLatin1(c.typed));
        QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), hours);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Rows("select count(*) from T_SJ"), QStringList{"0"});
    }
    // A positive number is stored.
    boxes.Clear();
    std::unique_ptr<QDialog> f = Shown(kForms[0].open());
    TypeInto(requireChild<QLineEdit>(f.get(), "txtEmpID"), "001");
    TypeInto(requireChild<QLineEdit>(f.get(), "txtHour"), "4");
    QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Rows("select F_Hour from T_SJ"), QStringList{"4"});
}

}  // namespace
