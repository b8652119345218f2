#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

class QLabel;
class QWidget;

// The calendar board of the roster and plan editors: cells of a cell picture, a day label and a shift
// label (imgPlan_i, lblDay_i, lblShift_i) in seven weekday columns under the headers lblWeek_0..6, and the
// marker imgTemp over the last pressed cell. Cell 0, the headers, the marker and the two pictures
// imgNotSel / imgSel are controls of the frame; further cells are made like cell 0. Positions are in
// twips relative to the frame.
class DayBoard : public QObject {
    Q_OBJECT
public:
    // headerTop and cellTop: the tops of the header row and of the first cell row.
    DayBoard(QWidget* frame, int headerTop, int cellTop);

    // Keeps the pictures and the cell size, centres the headers over their columns.
    void InitBoard();
    int CellWidth() const { return w_; }
    int CellHeight() const { return h_; }

    // Removes every cell but cell 0.
    void UnloadCells();
    // Makes cells 1..count-1 where they do not exist.
    void EnsureCells(int count);
    int CellCount() const { return static_cast<int>(cells_.size()); }
    void ClearShifts(int count);

    // The caption of the shift label of cell i, exactly; empty for a cell that does not exist.
    QString ShiftText(int i) const;
    // Sets the shift label's caption and centres it over its cell again.
    void SetShift(int i, const QString& text);
    void SetDayCaption(int i, const QString& text);
    // The day label's caption of cell i; empty for a cell that does not exist.
    QString DayCaption(int i) const;

    // Places cells 0..count-1 from position firstPos on (column = position mod 7) and shows them.
    void Arrange(int count, int firstPos);
    // Top of the image of cell i, in twips.
    int CellTop(int i) const;

    // Covers cell i with the marker.
    void Select(int i);

signals:
    // A mouse button went down on a cell's picture, day label or shift label.
    void CellPressed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell {
        QLabel* img = nullptr;
        QLabel* day = nullptr;
        QLabel* shift = nullptr;
        int left = 0;  // twips
        int top = 0;
    };
    int TextWidth(const QString& text) const;  // twips, in the frame's font
    void MoveTo(QWidget* w, int leftTwips, int topTwips);
    void CentreShift(int i);
    void Watch(const Cell& c);

    QWidget* frame_;
    int headerTop_;
    int cellTop_;
    int w_ = 0;
    int h_ = 0;
    QPixmap notSel_;
    QPixmap sel_;
    QLabel* marker_ = nullptr;
    std::vector<QLabel*> headers_;
    std::vector<Cell> cells_;
};

// The two cell pictures every board uses: not selected and selected, of equal size.
QPixmap CellPicture(bool selected);
