/*
 * Draws counts as a stepped line over lengths from 1 up, with a dashed line at the chosen length.
 * SetCurve stores the data and asks for a repaint; paintEvent works out the geometry from the
 * widget's current size, so a resize needs nothing stored. Without data a hint is drawn instead.
 */
#include "dialogs/CleanHitsPlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kMargin = 6;

}  // namespace

CleanHitsPlot::CleanHitsPlot(QWidget* parent) : QWidget(parent) {
    // Qt then does not clear the background, so paintEvent must fill the whole rectangle before it
    // draws or returns.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CleanHitsPlot::SetCurve(std::vector<int> hits, std::size_t chosen) {
    hits_ = std::move(hits);
    chosen_ = chosen;
    update();
}

void CleanHitsPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    const QFontMetrics metrics = painter.fontMetrics();
    if (hits_.empty()) {
        painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         Qt::AlignCenter | Qt::TextWordWrap,
                         "Make, then Shortest: the clean files each length of the signature "
                         "matches are drawn here.");
        return;
    }
    const int highest = *std::max_element(hits_.begin(), hits_.end());
    // The scale keeps a height when no length has clean hits.
    const int most = std::max(1, highest);
    const QString top =
        "at most " + QString::number(highest) + (highest == 1 ? " clean file" : " clean files");
    const QString bottom = "length: 1 to " + QString::number(hits_.size()) + " bytes";
    // The area of the steps, below the top label and above the bottom one.
    const QRect area(kMargin, kMargin + metrics.height(), width() - 2 * kMargin,
                     height() - 2 * kMargin - 2 * metrics.height());
    // The margins and two text lines can use up a small widget and leave a negative size; just the
    // background is shown then.
    if (area.width() < 2 || area.height() < 2) {
        return;
    }
    painter.drawText(kMargin, kMargin + metrics.ascent(), top);
    painter.drawText(kMargin, height() - kMargin - metrics.descent(), bottom);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());

    // Kept fractional so that the last step ends at the right edge: 300 pixels for 40 lengths make
    // 7.5 each.
    const double step = static_cast<double>(area.width()) / static_cast<double>(hits_.size());
    const auto yOf = [&](int count) {
        // Screen y grows downwards, hence the subtraction. With the bottom at 100, a height of 80
        // and `most` 4, a count of 3 lies at 40.
        return area.bottom() - static_cast<double>(count) * area.height() / most;
    };
    QPainterPath steps;
    steps.moveTo(area.left(), yOf(hits_.front()));
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const double left = area.left() + step * static_cast<double>(i);
        // The first line is the riser from the previous count, the second the tread across this
        // length.
        steps.lineTo(left, yOf(hits_[i]));
        steps.lineTo(left + step, yOf(hits_[i]));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawPath(steps);
    // A length beyond the curve gets no mark, just like 0.
    if (chosen_ > 0 && chosen_ <= hits_.size()) {
        // The half puts the line in the middle of its step: with steps of 10 pixels, length 3
        // covers 20 to 30 and is marked at 25.
        const double x = area.left() + step * (static_cast<double>(chosen_) - 0.5);
        painter.setPen(QPen(Qt::darkGreen, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString label = QString::number(chosen_) + " bytes kept";
        // Near the right edge the label is pulled left so that its end is not cut off.
        const double labelX =
            std::min(x + 4, static_cast<double>(area.right() - metrics.horizontalAdvance(label)));
        painter.drawText(QPointF(labelX, area.top() + metrics.ascent()), label);
    }
}
