/*
 * Builds two stacked arrow buttons that step the number in a buddy line edit. Each click goes
 * through Step, which reads the box, moves the number by the increment within [min_, max_] through
 * ui::UpDownStep, and writes it back zero-padded.
 */
#include "terminals/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shell/modPub.h"
#include "ui/Controls.h"
#include "ui/Guard.h"

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // Auto-repeat makes a held arrow keep stepping, and having no focus keeps the buddy box
        // focused while the arrows are clicked.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    ui::Connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
    ui::Connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void UpDown::SetRange(int min, int max) {
    // Reversed bounds are swapped: SetRange(10, 1) gives the range 1..10.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
}

void UpDown::Step(bool up) {
    if (!buddy_) return;
    // A box holding no number or one outside the range starts from the nearer end.
    const int next = ui::UpDownStep(BoxTextNumber(buddy_->text()), up ? step_ : -step_, min_, max_);
    buddy_->setText(QStringLiteral("%1").arg(next, digits_, 10, QLatin1Char('0')));
}
