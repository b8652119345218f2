#pragma once

#include <QVariantList>
#include <cstdint>
#include <functional>

#include "reference/ListForm.h"
#include "terminals/KQJRegisterRow.h"
#include "terminals/TerminalReach.h"
#include "terminals/frmKQJE.h"

class QAction;

// The terminal register: every terminal of T_KQJ with its address, name, connection status, port and
// speed (columns 6 and 7 hold the indexes every command opens the port with). Terminals are added,
// modified and deleted through frmKQJE; the pop-up menu and BTN_TEST_CONN send single commands to the
// terminal of the current row and open its clock, speed and function-card dialogs.
class frmKQJ : public RecordList<KQJRegisterRow, frmKQJE> {
    Q_OBJECT
public:
    explicit frmKQJ(QWidget* parent = nullptr);
    ~frmKQJ() override;

    // The current row's address; false (addr unchanged) when the grid has no data row.
    bool GetSelectedAddress(int16_t& addr) const;

    void TestConnection();
    void mnuEditCheckState_Click();
    void SetBackLight(int16_t mode, const QString& start, const QString& end);
    void mnuChangeCompanyName_Click();
    void mnuGetCardNo_Click();
    void mnuGetDeviceAddress_Click();
    void mnuEditSetClock_Click();
    void mnuChangeComSpeed_Click();
    void mnuSetFunctionCard_Click();

protected:
    void showEvent(QShowEvent* e) override;
    // The register follows its window's size.
    void resizeEvent(QResizeEvent* e) override;

    QStringList RowValues(KQJRegisterRow& record) override;
    void SetKey(KQJRegisterRow& record, int row) override;
    // A deletion acts only while the terminal still has the address and name its row shows.
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_Address", 0}, {"F_Name", 1}};
    }
    void HandOverRow(frmKQJE& editor, int row) override;
    void eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) override;

private:
    // Column 5 takes what the shown columns before it leave of the grid's width.
    void FillNameColumn();
    void BuildCommands();
    // The current row's address (cell 0), port and speed (cells 6 and 7) read by TerminalReach, every
    // command's first step. False without a data row, or (after the message naming the terminal and the
    // values) when one the command needs cannot be read; withAddress false: only port and speed.
    bool RowReach(TerminalReach& reach, bool withAddress = true);
    // The frame of the single-terminal commands: the port opened with the row's settings and the terminal
    // selected, then the command, then the port closed. Nothing without a data row.
    void RunOnSelected(const std::function<void(int16_t address)>& command);
    void RunOn(const TerminalReach& reach, const std::function<void(int16_t address)>& command);
    void SetRowLink(int row, int16_t port, int16_t speed);

    bool arranged_ = false;
};
