#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QCheckBox;

namespace Ui {
class frmRight;
}

// The rights of one user: a check box per right, read when the dialog opens and stored on OK.
class frmRight : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString UserID MEMBER UserID)
public:
    explicit frmRight(QWidget* parent = nullptr);
    ~frmRight() override;

    QString UserID;  // set by the caller before the show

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
    std::unique_ptr<Ui::frmRight> ui;
    int32_t mask_ = 0;
    bool loaded_ = false;
};
