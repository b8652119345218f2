#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/clsPBSet.h"
#include "reference/EditorForm.h"
#include "roster/modRoster.h"

class DayBoard;

namespace Ui {
class frmPlanE;
}

// The roster-plan editor: a named plan by weekday or by day of the month, kept on the day board. Its
// caption is its own (no mIN_CAPTION). EForEdit carries 40 values in the list's column order: name, type,
// the week cells Sunday to Saturday, the day cells 1 to 31.
class frmPlanE : public RecordEditor<clsPBSet> {
    Q_OBJECT
public:
    explicit frmPlanE(QWidget* parent = nullptr);
    ~frmPlanE() override;

    QString mIN_NAME;
    QString mIN_TYPE;
    // The day the editor takes as today (its month gives the month board); the clock's date when not set.
    QDate Today;

    DayBoard* Board() const { return board_; }
    // Cells of a month board: the days of the month in which the editor was opened.
    int MonthDays() const { return monthDays_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FillFields() override {}
    void Refill() override { FormLoad(); }
    bool ReadsStored() const override { return true; }
    std::vector<StoredText> StoredTexts() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    bool MayOpen() override;
    void StoredKey(clsPBSet& record) override;
    void TakeStored(clsPBSet& record) override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool Assign(clsPBSet& record) override;
    QVariantList SavedValues() override;
    bool ExtraChecks() override;
    Refusal DecidingChecks(ado::Connection& conn) override;
    QWidget* FirstField() override;
    QWidget* FocusAfterSaveNew() override { return nullptr; }
    bool TracksChanges(QWidget*) const override { return false; }
    void UnexpectedError(const std::exception& e) override;
    // The record checks inside its write that the shifts it names still exist.
    std::unique_ptr<ClsBase> CreateRecord() override;

private:
    void FormLoad();
    // Marks the plan changed and, with relayout, rebuilds the board.
    void MarkChanged(bool relayout);
    void LayoutBoard();
    void LoadPlanCells(bool isWeek, int cellCount);
    void CellPressed(int index);

    std::unique_ptr<Ui::frmPlanE> ui;
    DayBoard* board_ = nullptr;
    QString weekText_;
    QString monthText_;
    int monthDays_ = 30;
    // The stored entries of the days after the current month's last day, which the board does not show.
    QStringList laterDays_;
    bool formLoaded_ = false;
    QVariantList saved_;
    // The cells as loaded from the stored plan (none for a new one): a cell left so is not checked.
    QStringList loadedCells_;
    // The cells whose shift was placed in this editor, checked by the record inside its write.
    std::vector<roster::DayShift> placed_;
};
