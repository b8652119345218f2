#pragma once

#include <cstdint>
#include <memory>

#include "reference/EditorForm.h"
#include "terminals/KQJRegisterRow.h"
#include "terminals/TerminalReach.h"

namespace Ui {
class frmKQJE;
}

// Adds a terminal to the register or modifies one: name, address, port and speed. cmdSet changes the
// address stored in the terminal itself (over the port and speed the register handed over); the new
// address reaches the register only when the editor is saved. EForEdit carries the address, the name,
// the port and speed indexes and the port and speed names.
class frmKQJE : public RecordEditor<KQJRegisterRow> {
    Q_OBJECT
public:
    explicit frmKQJE(QWidget* parent = nullptr);
    ~frmKQJE() override;

    QString mIN_NAME;      // stored name of the row being modified
    QString mIN_ADDRESS;   // its address as the register shows it
    int mIN_COMMPORT = 0;  // its port and speed indexes
    int mIN_COMMSPEED = 0;

    // The address box's text checked: false (with a message, focus on the box) when it is empty or not
    // an address 1..255; otherwise addr is its number without leading zeros.
    bool CheckAddress(QString& addr);
    void cmdSet_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A modify shows the stored terminal that mIN_NAME names (the public values are replaced by it) and
    // its save writes only while that row stands as read.
    bool ReadsStored() const override { return true; }
    void StoredKey(KQJRegisterRow& record) override;
    void TakeStored(KQJRegisterRow& record) override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void FillFields() override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool ExtraChecks() override;
    Refusal DecidingChecks(ado::Connection& conn) override;
    bool Assign(KQJRegisterRow& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    QList<QWidget*> Frames() const override;
    void UnexpectedError(const std::exception& e) override;

private:

    std::unique_ptr<Ui::frmKQJE> ui;
    QString addr_;  // the address of the save in progress
    int16_t port_ = 0;
    int16_t speed_ = 0;
    bool prepared_ = false;
    bool readStored_ = false;    // the public values are the stored terminal's
    TerminalReach storedReach_;  // its address, port and speed as stored
};
