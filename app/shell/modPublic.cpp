#include "shell/modPublic.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "ado/Error.h"
#include "core/clsEmp.h"
#include "core/clsItem.h"
#include "core/clsKQJ.h"
#include "core/clsPBSet.h"
#include "core/clsShift.h"
#include "shell/modPub.h"
#include "shell/modSearch.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/OwnFiles.h"

std::shared_ptr<ado::Connection> gConn;
QString gConnString;
QString gDBPath;
QString gDBPassword;
QString gUserName;
int32_t gUserRight = 0;
QString gRestName;
float gWorkHours = 0;
QString gCompanyName;
QString gCompanyAddress;
QString gDoubleCrLf;
int16_t gMonthDays = 0;
int16_t gShowAdminUser = 0;
int16_t gPortCom = 0;
int16_t gBaudRateIndex = 0;
std::vector<ItemRec> gDeptList;
std::vector<ItemRec> gRostCodeList;

namespace {
QString& AppPathOverride() {
    static QString p;
    return p;
}

// The INI value taken as a 16-bit integer; anything beyond that range is as far out as it gets.
int32_t AsInteger(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r < -32768.0 || r > 32767.0) return -1;
    return static_cast<int32_t>(r);
}
}  // namespace

void ResetGlobals() {
    gConn.reset();
    gConnString.clear();
    gDBPath.clear();
    gDBPassword.clear();
    gUserName.clear();
    gUserRight = 0;
    gRestName.clear();
    gWorkHours = 0;
    gCompanyName.clear();
    gCompanyAddress.clear();
    gDoubleCrLf.clear();
    gMonthDays = 0;
    gShowAdminUser = 0;
    gPortCom = 0;
    gBaudRateIndex = 0;
    gDeptList.clear();
    gRostCodeList.clear();
    ui::SetOwnFiles({});
}

QString AppPath() {
    if (!AppPathOverride().isEmpty()) return AppPathOverride();
    return QCoreApplication::applicationDirPath();
}

void SetAppPath(const QString& path) {
    AppPathOverride() = path;
}

QString IniFilePath() {
    return QDir(AppPath()).filePath(QStringLiteral("File/ZUZA.ini"));
}

int16_t ClampPortCom(double value) {
    const int32_t v = AsInteger(value);
    return static_cast<int16_t>(v < 0 || v > 3 ? 0 : v);
}

int16_t ClampBaudRateIndex(double value) {
    const int32_t v = AsInteger(value);
    return static_cast<int16_t>(v < 0 || v > 4 ? 0 : v);
}

bool ReadCommSettings() {
    const QString file = IniFilePath();
    if (!FileExists(file)) {
        ui::MsgBox(QStringLiteral("应用程序配置文件") + QDir::toNativeSeparators(file) +
                       QStringLiteral("不存在，系统要退出"),
                   ui::vbExclamation | ui::vbOKOnly, QStringLiteral("结束提示"));
        return false;
    }
    gPortCom = ClampPortCom(ReadIniNumber(QStringLiteral("QUELVIXSET"), QStringLiteral("PORTCOM"), file));
    gBaudRateIndex = ClampBaudRateIndex(
        ReadIniNumber(QStringLiteral("QUELVIXSET"), QStringLiteral("BAUDRATEINDEX"), file));
    return true;
}

// ---- Item lists and list fillers ----

namespace {

const QString kSeparator = QStringLiteral(" | ");

// Runs rec's search (mode) and hands each row to add until the end. A row that cannot be read whole is not
// handed over (its failure is noted on the connection) and clears every. False when the search found no
// row, or failed (noted on the connection too).
template <class Record, class Add>
bool AddRows(Record& rec, int32_t mode, Add& add, bool& every) {
    rec.HConnect(gConn.get());
    QString err;
    if (!rec.RowFound(rec.DoSearch(err, mode))) return false;
    while (!rec.ISEOF()) {
        if (rec.RowRead())
            add(rec);
        else
            every = false;
        rec.MoveNext();
    }
    return true;
}

// AddRows where any failure ends it quietly. Returns true when every row was handed over.
template <class Record, class Add>
bool ForEachRow(Record& rec, int32_t mode, Add add) {
    try {
        bool every = true;
        AddRows(rec, mode, add, every);
        return every;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Lists a filler could not read ----

QString UnreadListsText(const QStringList& nouns) {
    return nouns.join(QStringLiteral("、")) + QStringLiteral("列表未能读取，打开列表时将重新读取。");
}

// What a filler keeps on a list it could not read: how to read it again, and what the box said before.
// While the list is unread, opening it reads it first, and one that still cannot be read does not open.
class UnreadList : public QObject {
    Q_OBJECT
public:
    UnreadList(QWidget* control, QString noun) : QObject(control), noun_(std::move(noun)), control_(control) {
        control->installEventFilter(this);
    }
    static UnreadList* Of(const QWidget* control) {
        return control->findChild<UnreadList*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QWidget* Control() const { return control_; }
    const QString& Noun() const { return noun_; }
    bool Unread() const { return unread_; }
    void ReadAgain() const {
        // A copy: the filler it runs replaces the one kept.
        const std::function<void()> refill = refill_;
        if (refill) refill();
    }
    void Mark(bool unread, std::function<void()> refill);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPlaceholder(const QString& text);

    QString noun_;
    QWidget* control_;
    bool unread_ = false;
    std::function<void()> refill_;
    QString placeholder_;  // the box's own, shown again once the list is read
};

// The lists left unread since the user was last told, told together at the next turn of the event loop:
// a window that fills several lists as it opens tells once, naming each.
struct Untold {
    QList<QPointer<QWidget>> lists;
    QStringList reasons;
    bool scheduled = false;
    // A read given up under another workstation's lock: the lists filled after it in the same turn are not
    // read (each read would wait and ask again), only marked.
    bool givenUp = false;
};

Untold& Pending() {
    static Untold untold;
    return untold;
}

// Tells every list left unread so far that still is, with the reasons, once; the next read is tried again.
void TellUnreadLists() {
    const Untold untold = std::exchange(Pending(), Untold{});
    QStringList nouns;
    QWidget* first = nullptr;
    for (const QPointer<QWidget>& control : untold.lists) {
        const UnreadList* list = control ? UnreadList::Of(control) : nullptr;
        if (!list || !list->Unread()) continue;
        if (!first) first = control;
        if (!nouns.contains(list->Noun())) nouns << list->Noun();
    }
    if (nouns.isEmpty()) return;
    ShowReadFailure(untold.reasons.join(QStringLiteral("\r\n")) + gDoubleCrLf + UnreadListsText(nouns),
                    first->window()->windowTitle());
}

void UnreadList::Mark(bool unread, std::function<void()> refill) {
    refill_ = std::move(refill);
    if (unread == unread_) return;
    unread_ = unread;
    SetPlaceholder(unread ? noun_ + QStringLiteral("列表未能读取，打开列表时重新读取") : placeholder_);
}

void UnreadList::SetPlaceholder(const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(control_);
    if (!combo) return;
    QLineEdit* edit = combo->isEditable() ? combo->lineEdit() : nullptr;
    if (unread_) placeholder_ = edit ? edit->placeholderText() : combo->placeholderText();
    if (edit)
        edit->setPlaceholderText(text);
    else
        combo->setPlaceholderText(text);
}

bool UnreadList::eventFilter(QObject* watched, QEvent* event) try {
    if (!unread_ || watched != control_) return false;
    bool opens = false;
    if (event->type() == QEvent::MouseButtonPress) {
        opens = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* combo = qobject_cast<QComboBox*>(control_);
        opens = key->key() == Qt::Key_F4 ||
                ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                 (key->modifiers() & Qt::AltModifier)) ||
                (key->key() == Qt::Key_Space && combo && !combo->isEditable());
    } else if (event->type() == QEvent::FocusIn) {
        // A list box shows its list as it is entered.
        opens = qobject_cast<QListWidget*>(control_) != nullptr;
    }
    if (!opens) return false;
    ReadAgain();
    TellUnreadLists();
    return unread_;
} catch (...) {
    return ui::TellUnhandled();
}

// Reads the list of control through rec's search (mode), handing each row to add; a row that cannot be read
// whole is not handed over (its failure is noted on the connection). A read that fails marks the list as
// unread, named noun, to be read again by refill, and the user is told at the next turn of the event loop;
// a read that succeeds forgets that. Returns true when every row was handed over.
template <class Record, class Add>
bool FillList(QWidget* control, const QString& noun, std::function<void()> refill, Record& rec, int32_t mode,
              Add add) {
    bool every = true;
    QString failure;
    if (Pending().givenUp) {
        failure = ado::BusyText();
    } else {
        failure = FailedRead([&] { return AddRows(rec, mode, add, every); });
    }
    UnreadList* list = UnreadList::Of(control);
    if (failure.isEmpty()) {
        if (list) list->Mark(false, {});
        return every;
    }
    if (!list) list = new UnreadList(control, noun);
    list->Mark(true, std::move(refill));
    Untold& untold = Pending();
    untold.lists << control;
    if (!untold.reasons.contains(failure)) untold.reasons << failure;
    if (failure == ado::BusyText()) untold.givenUp = true;
    if (!untold.scheduled) {
        untold.scheduled = true;
        QTimer::singleShot(0, qApp, ui::Guard([] { TellUnreadLists(); }));
    }
    return false;
}

QString ItemNoun(C_ITEM_INDEX table) {
    switch (table) {
        case C_ITEM_DEPT:
            return QStringLiteral("部门");
        case C_ITEM_ROSTCODE:
            return QStringLiteral("轮值组合");
        default:
            return QStringLiteral("班次类型");
    }
}

// Qt selects the first entry of a combo box as soon as it gets one; the fillers leave the selection as the
// caller had it (none after clearing).
class KeepSelection {
public:
    explicit KeepSelection(QComboBox* combo) : combo_(combo), index_(combo->currentIndex()) {}
    ~KeepSelection() { combo_->setCurrentIndex(index_ < combo_->count() ? index_ : -1); }
    void Cleared() { index_ = -1; }
    void Choose(int index) { index_ = index; }

private:
    QComboBox* combo_;
    int index_;
};

}  // namespace

void LoadItemLists() {
    LoadItemArray(C_ITEM_DEPT, gDeptList);
    LoadItemArray(C_ITEM_ROSTCODE, gRostCodeList);
}

void LoadItemArray(C_ITEM_INDEX table, std::vector<ItemRec>& list) {
    list.assign(1, ItemRec{});
    clsItem item;
    item.TableIndex(table);
    ForEachRow(item, -1, [&](clsItem& r) { list.push_back(ItemRec{r.FItemID(), r.FName()}); });
}

void EraseItemLists() {
    gDeptList.clear();
    gRostCodeList.clear();
}

int16_t GetItemIDByName(const std::vector<ItemRec>& list, const QString& name) {
    const QString wanted = vb::Trim(name);
    for (const ItemRec& e : list)
        if (vb::Trim(e.Name) == wanted) return e.ID;
    return 0;
}

void FillShiftCombo(QComboBox* combo) {
    if (!combo) return;
    KeepSelection keep(combo);
    combo->clear();
    keep.Cleared();
    combo->addItem(gRestName, gRestName);
    clsShift shift;
    FillList(
        combo, QStringLiteral("班次"), [combo] { FillShiftCombo(combo); }, shift, -1,
        [&](clsShift& r) {
            const QString name = r.FName();
            combo->addItem(name == name.trimmed() ? name : QStringLiteral("“") + name + QStringLiteral("”"),
                           name);
        });
}

QString ShiftCodeOf(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return QString();
    const QVariant code = combo->currentData();
    return code.isValid() ? code.toString() : combo->currentText();
}

void SelectShiftCode(QComboBox* combo, const QString& code) {
    if (combo) combo->setCurrentIndex(combo->findData(code));
}

void FillEmpCombo(QComboBox* combo) {
    if (!combo) return;
    KeepSelection keep(combo);
    combo->clear();
    keep.Cleared();
    clsEmp emp;
    FillList(
        combo, QStringLiteral("员工"), [combo] { FillEmpCombo(combo); }, emp, -1,
        [&](clsEmp& r) { combo->addItem(r.FEmpID() + kSeparator + r.FName()); });
}

void SelectComboByCode(QComboBox* combo, const QString& code) {
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const qsizetype at = text.indexOf(kSeparator);
        if (at < 0) continue;
        if (text.left(at) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

QString GetCodePart(const QString& entry) {
    const qsizetype at = entry.indexOf(kSeparator);
    return at < 0 ? QString() : entry.left(at);
}

QString GetNamePart(const QString& entry) {
    const qsizetype at = entry.indexOf(kSeparator);
    return at < 0 ? QString() : entry.mid(at + kSeparator.size());
}

void FillPBSetCombo(QComboBox* combo) {
    if (!combo) return;
    KeepSelection keep(combo);
    combo->clear();
    keep.Cleared();
    clsPBSet plan;
    FillList(
        combo, QStringLiteral("排班计划"), [combo] { FillPBSetCombo(combo); }, plan, -1,
        [&](clsPBSet& r) { combo->addItem(r.FName()); });
}

void FillItemList(QWidget* control, C_ITEM_INDEX table, bool keep) {
    clsItem item;
    item.TableIndex(table);
    // Read again as filled now; a list kept (entries of the caller's before it) was given none by a read
    // that failed, so reading it again adds the items once.
    const auto refill = [control, table, keep] { FillItemList(control, table, keep); };
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        KeepSelection selection(combo);
        if (!keep) {
            combo->clear();
            selection.Cleared();
        }
        FillList(combo, ItemNoun(table), refill, item, -1,
                 [&](clsItem& r) { combo->addItem(vb::Trim(r.FName()), int(r.FItemID())); });
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (!keep) list->clear();
        FillList(list, ItemNoun(table), refill, item, -1, [&](clsItem& r) {
            auto* entry = new QListWidgetItem(vb::Trim(r.FName()), list);
            entry->setData(Qt::UserRole, int(r.FItemID()));
        });
    }
}

void FillRatifyCombo(QComboBox* combo, bool keep) {
    if (!combo) return;
    KeepSelection selection(combo);
    if (!keep) {
        combo->clear();
        selection.Cleared();
    }
    clsEmp emp;
    FillList(
        combo, QStringLiteral("批准人"), [combo, keep] { FillRatifyCombo(combo, keep); }, emp, EMP_LOOKRATIFY,
        [&](clsEmp& r) { combo->addItem(r.FName()); });
    if (!keep && combo->count() > 0) selection.Choose(0);
}

void FillKQJCombo(QComboBox* combo) {
    if (!combo) return;
    KeepSelection selection(combo);
    combo->clear();
    selection.Cleared();
    clsKQJ kqj;
    const bool complete = FillList(
        combo, QStringLiteral("考勤机"), [combo] { FillKQJCombo(combo); }, kqj, -1,
        [&](clsKQJ& r) {
            // The address as stored: the command that uses it reads it through TerminalReach, which names one
            // no terminal has ("4.6" is no 5).
            combo->addItem(r.FName(), r.HRecordset()->Field(QStringLiteral("F_Address")));
        });
    if (complete && combo->count() > 0) selection.Choose(0);
}

bool ListsRead(QWidget* window) {
    QList<UnreadList*> unread;
    for (UnreadList* list : window->findChildren<UnreadList*>()) {
        QWidget* control = list->Control();
        if (!list->Unread() || !control->isEnabled() || !control->isVisibleTo(window)) continue;
        // Typed into, not chosen: nothing is taken from the list.
        if (auto* combo = qobject_cast<QComboBox*>(control);
            combo && combo->isEditable() && !vb::TrimKeyBlanks(combo->currentText()).isEmpty())
            continue;
        unread << list;
    }
    if (unread.isEmpty()) return true;
    QStringList readNow;
    QWidget* focus = nullptr;
    bool still = false;
    for (UnreadList* list : unread) {
        auto* combo = qobject_cast<QComboBox*>(list->Control());
        const QString shown = combo ? combo->currentText() : QString();
        list->ReadAgain();
        if (!list->Unread() && !shown.isEmpty()) {
            // What the box showed (a stored value the window put there, the rest entry of a shift list) is
            // in the list as read: it stays chosen.
            const int at = combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0) {
                combo->setCurrentIndex(at);
                continue;
            }
        }
        if (!focus) focus = list->Control();
        if (list->Unread())
            still = true;
        else
            readNow << list->Noun();
    }
    TellUnreadLists();
    if (!focus) return true;
    // Read only now: the user chooses from what it holds before anything is taken from it.
    if (!still)
        ui::MsgBox(
            readNow.join(QStringLiteral("、")) + QStringLiteral("列表现已读取，请在列表中选择后再继续。"),
            ui::vbInformation, window->windowTitle());
    focus->setFocus();
    return false;
}

int16_t GetComboItemData(QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return 0;
    return static_cast<int16_t>(combo->currentData().toInt());
}

QString EmpIdOfBox(const QLineEdit* idBox, const QWidget* nameBox) {
    const QString tag = nameBox ? nameBox->property("Tag").toString() : QString();
    if (!tag.isEmpty() && idBox->text() == tag) return tag;
    return vb::TrimKeyBlanks(idBox->text());
}

void ForgetPickOnEdit(QLineEdit* idBox, QWidget* nameBox) {
    ui::Connect(idBox, &QLineEdit::textEdited, nameBox,
                [nameBox] { nameBox->setProperty("Tag", QString()); });
}

EmployeeLookUp FindStoredEmployee(const QString& id) {
    EmployeeLookUp result;
    try {
        clsEmp emp;
        emp.HConnect(gConn.get());
        emp.FKey(id);
        QString err;
        const eDB_RESULT r = emp.DoSearch(err, 0);
        // Only the number, name, department and card are taken, which every row gives as stored.
        if (emp.RowFound(r)) {
            result.found = true;
            result.name = emp.FName();
            result.dept = emp.FDept();
            result.card = emp.FCardID();
        } else if (r != DB_SELEMPTY) {
            result.failure = err.isEmpty() ? QStringLiteral("员工资料无法读取。") : err;
        }
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const ado::Error*>(&e);
        result.failure = db ? db->Text() : QString::fromLocal8Bit(e.what());
    }
    return result;
}

#include "modPublic.moc"
