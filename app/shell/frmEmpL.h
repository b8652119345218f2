#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class frmEmpL;
}
class QLineEdit;

// The employee picker: finds employees by id, name or pinyin initials and hands back the one accepted.
// One instance serves the whole program. OK, Return and Esc only hide it, so the next opening shows the
// same search; the close box unloads it. The results are kept apart from the instance and survive that.
class frmEmpL : public QDialog {
    Q_OBJECT
public:
    // The picker's one instance, created on first use.
    static frmEmpL* Instance();
    // Shows the instance modally over the active window; returns IsSelected.
    static bool Pick();
    // Pick, and the employee picked shown in the boxes of a window: his number in idBox (its "Tag" in
    // nameBox), his name, his department where there is a box for it. A number longer than idBox holds is
    // told and nothing is shown: cut, it would be another employee's number under his name.
    static bool PickInto(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox = nullptr);
    // Unloads the instance as the close box does (the results stay).
    static void Unload();

    // The result of the last closing.
    static inline bool IsSelected = false;
    static inline QString RetEmpID;
    static inline QString RetEmpName;
    static inline QString RetEmpDept;

    ~frmEmpL() override;

    // Runs the search for the text in txtEdit (nothing for an empty text).
    void SearchEmployees();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    explicit frmEmpL(QWidget* parent = nullptr);
    void InitGrid();
    void Accept();
    void Leave();

    std::unique_ptr<Ui::frmEmpL> ui;
};
