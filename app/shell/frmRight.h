#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/clsRecord.h"

class QCheckBox;

namespace Ui {
class frmRight;
}

// The rights of one user: a check box per right, read when the dialog opens and stored on OK (only while
// the account stands as read).
class frmRight : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString UserID MEMBER UserID)
public:
    explicit frmRight(QWidget* parent = nullptr);
    ~frmRight() override;

    QString UserID;          // set by the caller before the show
    int16_t UserNumber = 0;  // the account's number (F_ID), when the caller knows it

    // Before the show: reads the stored account (by UserNumber, else by UserID) and keeps it as the row the
    // save expects, so a save made after another workstation changed the account writes nothing. False,
    // after telling the user, when the account is gone or cannot be read: the dialog is not to be shown.
    bool ReadStored();
    void LoadRight();
    void ShowRights();
    void SetAllRights(bool flag);
    bool SaveRight();
    // The mask of the ticked boxes.
    int32_t TickedMask() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCheckBox* Box(int i) const;
    // "为(<UserID>)设置权限"
    QString Caption() const;
    // Reads the account into mask_ and stored_; the result of the read.
    eDB_RESULT Read(QString& err);

    std::unique_ptr<Ui::frmRight> ui;
    int32_t mask_ = 0;
    bool loaded_ = false;
    bool read_ = false;            // ReadStored has read the account
    clsRecord::StoredRow stored_;  // the account as read
};
