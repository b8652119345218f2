#include "shell/modPublic.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <exception>

#include "ado/Error.h"
#include "core/clsEmp.h"
#include "core/clsItem.h"
#include "core/clsKQJ.h"
#include "core/clsPBSet.h"
#include "core/clsShift.h"
#include "shell/modPub.h"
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

// Runs a search and hands each row to add until the end; any failure ends it quietly. A row that cannot
// be read whole is not handed over (its failure is noted on the connection). Returns true when every row
// was handed over.
template <class Record, class Add>
bool ForEachRow(Record& rec, int32_t mode, Add add) {
    try {
        rec.HConnect(gConn.get());
        QString err;
        if (!rec.RowFound(rec.DoSearch(err, mode))) return true;
        bool every = true;
        while (!rec.ISEOF()) {
            if (rec.RowRead())
                add(rec);
            else
                every = false;
            rec.MoveNext();
        }
        return every;
    } catch (const std::exception&) {
        return false;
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
    ForEachRow(shift, -1, [&](clsShift& r) {
        const QString name = r.FName();
        combo->addItem(name == name.trimmed() ? name : QStringLiteral("“") + name + QStringLiteral("”"), name);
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
    ForEachRow(emp, -1, [&](clsEmp& r) { combo->addItem(r.FEmpID() + kSeparator + r.FName()); });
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
    ForEachRow(plan, -1, [&](clsPBSet& r) { combo->addItem(r.FName()); });
}

void FillItemList(QWidget* control, C_ITEM_INDEX table, bool keep) {
    clsItem item;
    item.TableIndex(table);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        KeepSelection selection(combo);
        if (!keep) {
            combo->clear();
            selection.Cleared();
        }
        ForEachRow(item, -1, [&](clsItem& r) { combo->addItem(vb::Trim(r.FName()), int(r.FItemID())); });
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (!keep) list->clear();
        ForEachRow(item, -1, [&](clsItem& r) {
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
    ForEachRow(emp, EMP_LOOKRATIFY, [&](clsEmp& r) { combo->addItem(r.FName()); });
    if (!keep && combo->count() > 0) selection.Choose(0);
}

void FillKQJCombo(QComboBox* combo) {
    if (!combo) return;
    KeepSelection selection(combo);
    combo->clear();
    selection.Cleared();
    clsKQJ kqj;
    const bool complete = ForEachRow(kqj, -1, [&](clsKQJ& r) {
        // The address as stored: the command that uses it reads it through TerminalReach, which names one
        // no terminal has ("4.6" is no 5).
        combo->addItem(r.FName(), r.HRecordset()->Field(QStringLiteral("F_Address")));
    });
    if (complete && combo->count() > 0) selection.Choose(0);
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
