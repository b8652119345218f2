#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

class QLineEdit;
class QScrollBar;

namespace Ui {
class frmRiLi;
}

// The calendar from which a date box gets its date: one month as a grid of weekday columns, year and
// month boxes with spinners above it. The opener sets InDate, calls OutDate (modal), and reads the date.
// Loads (reads InDate) when it is first shown.
class frmRiLi : public QDialog {
    Q_OBJECT
public:
    explicit frmRiLi(QWidget* parent = nullptr);
    ~frmRiLi() override;

    // The date the window opens at; an empty or unreadable text opens at today.
    QString InDate;
    // The picked date as "yyyy-mm-dd"; set on OK, emptied on Cancel.
    QString RetDate;

    // Shows the window modally; when the user confirmed, writes RetDate into dateText and returns true,
    // otherwise leaves dateText alone and returns false.
    bool OutDate(QString& dateText, const QVariant& unused = QVariant());
    // The position of a cell in the grid's cell array.
    void faIndex(int row, int col, int& index) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormLoad();
    void ArrangeCalendar();
    void InitSpinners();
    void InitDayGrid();
    void FillMonth();
    void FillDayCells(int w, int first, int last, bool empty);
    QString GetPickedDate() const;
    void SelectCell(int row, int col);
    void PaintCell(int row, int col, bool selected);
    void GridRowColChange();
    void GridClick();
    void Confirm();
    void Cancel();
    bool PageKeys(int key, Qt::KeyboardModifiers mods);
    void StepBox(QLineEdit* box, QScrollBar* spinner, int delta);
    void BoxChanged(QLineEdit* box, QScrollBar* spinner);

    std::unique_ptr<Ui::frmRiLi> ui;
    QDate curDate_;
    int curDay_ = 1;
    int savedRow_ = 1;
    int savedCol_ = 0;
    bool loaded_ = false;
    bool loading_ = false;
    bool confirmed_ = false;
};
