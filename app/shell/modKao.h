#pragma once

class QLineEdit;
class QWidget;

// Opens the calendar just below a date box, at the box's date, and writes the picked date ("yyyy-mm-dd")
// back into the box; Cancel leaves the box alone. The form and the two containers (frames holding the box,
// either may be null) are what callers hand over; the position is taken from the box on the screen, which
// already accounts for them.
void PickDate(QLineEdit* box, QWidget* form = nullptr, QWidget* container1 = nullptr,
              QWidget* container2 = nullptr);
