#include "shell/EmployeeBox.h"

#include <QLineEdit>
#include <QVariant>

#include "shell/DbOperation.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

namespace {
const char* const kTag = "Tag";
}  // namespace

EmployeeBox::EmployeeBox(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox, const Texts& texts)
    : QObject(idBox), id_(idBox), name_(nameBox), dept_(deptBox), texts_(texts) {}

EmployeeBox* EmployeeBox::Attach(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox,
                                 const Texts& texts) {
    ForgetPickOnEdit(idBox, nameBox);
    return new EmployeeBox(idBox, nameBox, deptBox, texts);
}

EmployeeBox* EmployeeBox::Of(const QLineEdit* idBox) {
    return idBox ? idBox->findChild<EmployeeBox*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

EmployeeBox::Found EmployeeBox::LookUp(bool tellUnread) {
    // Trimmed as the employee editor trims a number it stores: a full-width blank typed after it is none
    // of the number's.
    const QString id = vb::TrimKeyBlanks(id_->text());
    if (id.isEmpty()) return Found::Empty;
    // A number pasted with a tab or line break within it (two cells of a sheet) is no number any employee
    // has (the employee editor refuses control characters in it); it is named for what it holds, not told
    // missing. One at an end (a cell copied with its line end) is a blank, trimmed above.
    if (vb::HasKeyControl(id_->text())) {
        name_->clear();
        name_->setProperty(kTag, QString());
        if (dept_) dept_->clear();
        return Found::NotPlain;
    }
    // The number picked or looked up is kept exactly: only a box typed into since is looked up again.
    if (id_->text() == name_->property(kTag).toString()) return Found::Yes;
    const EmployeeLookUp emp = FindStoredEmployee(id);
    if (emp.found) {
        name_->setText(emp.name);
        name_->setProperty(kTag, id);
        if (dept_) dept_->setText(emp.dept);
        return Found::Yes;
    }
    // The number typed stays for the user to correct; no name is shown for it.
    name_->clear();
    name_->setProperty(kTag, QString());
    if (dept_) dept_->clear();
    if (emp.failure.isEmpty()) return Found::NotStored;
    emit Unread();
    if (tellUnread) ShowReadFailure(emp.failure);
    return Found::Unread;
}

void EmployeeBox::Leave() {
    // The box loses the focus when a run disables its dialog; the run holds the database meanwhile.
    if (DbOperation::Running()) return;
    LookUp(true);
}

bool EmployeeBox::Take() {
    switch (LookUp(!texts_.actionTellsUnread)) {
        case Found::Yes:
        case Found::Empty:
            return true;
        case Found::NotStored:
            ui::MsgBox(texts_.notStored, ui::vbInformation,
                       texts_.title.isEmpty() ? id_->window()->windowTitle() : texts_.title);
            break;
        case Found::NotPlain:
            ui::MsgBox(QStringLiteral("员工编号不能含有制表符、换行符等控制字符，请重新输入！"), ui::vbInformation,
                       texts_.title.isEmpty() ? id_->window()->windowTitle() : texts_.title);
            break;
        case Found::Unread:
            if (texts_.actionTellsUnread) return true;
            break;
    }
    ui::FocusSelected(id_);
    return false;
}

bool EmployeeBox::TakeAll(QWidget* window) {
    for (EmployeeBox* box : window->findChildren<EmployeeBox*>()) {
        if (!box->id_->isEnabled() || !box->id_->isVisibleTo(window)) continue;
        if (!box->Take()) return false;
    }
    return true;
}
