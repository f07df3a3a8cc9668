/*
 * Arrow buttons and the buddy's Up and Down keys, caught by an event filter, both end in one
 * stepping routine. It reads the buddy's text first, moves by one, clamps to the range and writes
 * the result back. The stored position therefore matters only when there is no buddy or its text
 * is not a number.
 */
#include "platform/SpinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        // Clicking an arrow must not take the keyboard focus from the edit being stepped.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void SpinButton::SetBuddy(QLineEdit* buddy) {
    if (buddy_ != nullptr) {
        buddy_->removeEventFilter(this);
    }
    buddy_ = buddy;
    if (buddy_ != nullptr) {
        buddy_->installEventFilter(this);
    }
}

// The current position is not clamped here; that waits for the next step or SetPosition.
void SpinButton::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
}

void SpinButton::SetPosition(int position) {
    // As UDM_SETPOS32: the position is kept within the range, either way round.
    position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    ShowPosition();
}

void SpinButton::Step(int delta) {
    // A reversed range accepts a set position but no steps; std::clamp below also needs its lower
    // bound first.
    if (!isEnabled() || lower_ > upper_) {
        return;
    }
    // The buddy's text is the position: a number typed there is stepped from.
    if (buddy_ != nullptr) {
        bool isNumber = false;
        const int typed = buddy_->text().toInt(&isNumber, base_ == 16 ? 16 : 10);
        if (isNumber) {
            position_ = typed;
        }
    }
    // Widened so that stepping up from the largest int cannot overflow before the clamp. With
    // range 0 to 100 and 250 typed, a step up computes 251 and stores 100.
    const long long next = static_cast<long long>(position_) + delta;
    position_ = static_cast<int>(std::clamp<long long>(next, lower_, upper_));
    ShowPosition();
}

void SpinButton::ShowPosition() {
    if (buddy_ != nullptr) {
        buddy_->setText(QString::number(position_, base_ == 16 ? 16 : 10).toUpper());
    }
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the edit does not handle the arrow key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
