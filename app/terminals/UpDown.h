#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up-down arrows beside a text box: each click reads the box's number, steps it within the range and
// writes it back (padded with zeros to `digits` places), so the box's own change handling sees the step.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
    QLineEdit* Buddy() const { return buddy_; }
    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetIncrement(int step) { step_ = step; }
    void SetDigits(int digits) { digits_ = digits; }

    // One click on the upper (up = true) or lower arrow.
    void Step(bool up);

private:
    QLineEdit* buddy_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int step_ = 1;
    int digits_ = 0;
};
