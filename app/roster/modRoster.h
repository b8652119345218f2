#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "ado/Connection.h"
#include "core/KeyReferences.h"
#include "core/mdlConst.h"

// Helpers shared by the roster and roster-plan forms.
namespace roster {

// The current month as "yyyymm".
QString CurrentMonthText(const QDate& today = QDate::currentDate());

// A roster's month as "yyyymm": the year and the month it names.
struct Month {
    int year = 0;
    int month = 0;
};
// The one reading of a roster's month, in its box and in its column alike: six ASCII digits and nothing
// else (no blank, no sign, no point), a year from 0001 and a month from 01 to 12. Nullopt for any other
// text, so a month is laid out, checked and stored only as the same six digits.
std::optional<Month> ReadMonthText(const QString& ym);
// Why ym is no month, in the roster editor's words; empty when it is one.
QString MonthTextFault(const QString& ym);

// Column of day 1 of that month, Sunday = 0. Month 0 is December of the year before; a month beyond 12
// runs on into the next year.
int FirstWeekdayOfMonth(int year, int month);

// Caption of a roster type code "1".."4"; empty for anything else. The code is compared as it is.
QString RostTypeText(const QString& type);

// The day texts F_D1..F_D31 of a roster or plan record.
template <class Record>
QStringList DayTexts(const Record& r) {
    return {r.FD1(),  r.FD2(),  r.FD3(),  r.FD4(),  r.FD5(),  r.FD6(),  r.FD7(),  r.FD8(),
            r.FD9(),  r.FD10(), r.FD11(), r.FD12(), r.FD13(), r.FD14(), r.FD15(), r.FD16(),
            r.FD17(), r.FD18(), r.FD19(), r.FD20(), r.FD21(), r.FD22(), r.FD23(), r.FD24(),
            r.FD25(), r.FD26(), r.FD27(), r.FD28(), r.FD29(), r.FD30(), r.FD31()};
}

// Sets F_D1..F_D31 from days (missing entries become empty).
template <class Record>
void SetDayTexts(Record& r, const QStringList& days) {
    auto d = [&days](int i) { return i < days.size() ? days.at(i) : QString(); };
    r.FD1(d(0)), r.FD2(d(1)), r.FD3(d(2)), r.FD4(d(3)), r.FD5(d(4)), r.FD6(d(5)), r.FD7(d(6));
    r.FD8(d(7)), r.FD9(d(8)), r.FD10(d(9)), r.FD11(d(10)), r.FD12(d(11)), r.FD13(d(12));
    r.FD14(d(13)), r.FD15(d(14)), r.FD16(d(15)), r.FD17(d(16)), r.FD18(d(17)), r.FD19(d(18));
    r.FD20(d(19)), r.FD21(d(20)), r.FD22(d(21)), r.FD23(d(22)), r.FD24(d(23)), r.FD25(d(24));
    r.FD26(d(25)), r.FD27(d(26)), r.FD28(d(27)), r.FD29(d(28)), r.FD30(d(29)), r.FD31(d(30));
}

// A shift code an editor is about to store on a day, with the day's caption ("3日", "周一").
struct DayShift {
    QString day;
    QString code;
};
// The refusal of a save whose days name shifts that T_Shift no longer holds (another workstation renamed
// or deleted them after the editor filled its list): a line per code with the days that use it. Empty
// when every code is stored. Empty entries and Rest (the rest-day entry of the lists) are no codes.
QString GoneShiftsText(ado::Connection& conn, const std::vector<DayShift>& days, const QString& Rest);

// A save refused because it would store a name that is gone; nothing was written.
struct NamesGone : std::exception {
    explicit NamesGone(QString text) : description(std::move(text)) {}
    const char* what() const noexcept override { return "names gone"; }
    QString description;
};

// A record whose Add and Update first run Check in the same piece of work as the write, so that nothing
// can rename or delete what it names in between: a refusal text from Check throws NamesGone, and nothing
// is written.
template <class Rec>
class CheckedWrite : public Rec {
public:
    std::function<QString(ado::Connection&)> Check;

    eDB_RESULT Add(QString& ErrStr, int32_t ExtraParam = 0) override {
        return Checked([&] { return Rec::Add(ErrStr, ExtraParam); }, DB_ADDOK);
    }
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override {
        return Checked([&] { return Rec::Update(ErrStr, ExtraParam); }, DB_UPDOK);
    }

private:
    eDB_RESULT Checked(const std::function<eDB_RESULT()>& write, eDB_RESULT ok) {
        ado::Connection* conn = Rec::HConnect();
        // Without a connection the write itself reports the failure.
        if (!Check || !conn || !conn->IsOpen()) return write();
        KeyReferences::Work work(*conn);
        if (const QString refused = Check(*conn); !refused.isEmpty()) throw NamesGone(refused);
        const eDB_RESULT r = write();
        if (r == ok) work.Commit();
        return r;
    }
};

}  // namespace roster
