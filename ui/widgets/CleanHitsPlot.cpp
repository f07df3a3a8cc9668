/*
 * Draws a step curve of counts per length and answers which length lies under a given column.
 * SetCurve stores the counts and the marked length and asks for a repaint. Painting and
 * hit-testing both take their rectangle from Area and divide its width evenly among the counts, so
 * the tip under the cursor agrees with the step drawn there. Element i of the counts stands for
 * length i + 1, and the code converts between the two wherever it indexes.
 */
#include "widgets/CleanHitsPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 6;
constexpr int kTick = 4;
// About this many values along an axis, whatever its range.
constexpr int kTicksWanted = 5;

// A step of 1, 2 or 5 times a power of ten that cuts 0..`highest` into at
// most about kTicksWanted parts.
int TickStep(int highest) {
    int step = 1;
    // The bound keeps every product inside an int: the last power tried is 100,000,000, giving a
    // step of at most 500,000,000. For 12 the steps 1 and 2 leave 12 and 6 parts, so 5 is
    // returned.
    for (int power = 1; power <= 1'000'000'000 / 10; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            step = factor * power;
            if (highest / step <= kTicksWanted) {
                return step;
            }
        }
    }
    return step;
}

QString Files(int count) {
    return QString::number(count) + (count == 1 ? " clean file" : " clean files");
}

}  // namespace

CleanHitsPlot::CleanHitsPlot(QWidget* parent) : QWidget(parent) {
    // Qt doesn't erase the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle before any early return.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held and no tip would show
    // on hover.
    setMouseTracking(true);
}

void CleanHitsPlot::SetCurve(std::vector<int> hits, std::size_t chosen) {
    hits_ = std::move(hits);
    chosen_ = chosen;
    update();
}

QRect CleanHitsPlot::Area() const {
    const QFontMetrics metrics = fontMetrics();
    const int highest = hits_.empty() ? 0 : *std::max_element(hits_.begin(), hits_.end());
    // Room on the left for the widest count, below for the lengths and the axis' name.
    const int left =
        kMargin + metrics.horizontalAdvance(QString::number(std::max(1, highest))) + kTick + 2;
    const int top = kMargin + metrics.height();
    const int bottom = kMargin + 2 * metrics.height() + kTick;
    // The result depends on the font and the largest count, and its size can be negative in a
    // small widget, so callers check it before dividing or drawing.
    return {left, top, width() - left - kMargin - metrics.horizontalAdvance("0") * 2,
            height() - top - bottom};
}

std::optional<std::size_t> CleanHitsPlot::LengthAt(int x) const {
    const QRect area = Area();
    if (hits_.empty() || area.width() < 2 || x < area.left() || x > area.right()) {
        return std::nullopt;
    }
    const double step = static_cast<double>(area.width()) / static_cast<double>(hits_.size());
    // With an area 100 wide and 40 counts a step is 2.5, so an offset of 7 gives index 2, which is
    // length 3. The clamp below keeps a rounded quotient from passing the last count.
    const auto index = static_cast<std::size_t>((x - area.left()) / step);
    return std::min(index, hits_.size() - 1) + 1;
}

QString CleanHitsPlot::TipAt(int x) const {
    const std::optional<std::size_t> length = LengthAt(x);
    if (!length) {
        return {};
    }
    return QString::number(*length) + (*length == 1 ? " byte: " : " bytes: ") +
           Files(hits_[*length - 1]);
}

void CleanHitsPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QString tip = TipAt(at.x());
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    }
    QWidget::mouseMoveEvent(event);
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
    const QRect area = Area();
    if (area.width() < 2 || area.height() < 2) {
        return;
    }
    const int highest = *std::max_element(hits_.begin(), hits_.end());
    // The scale keeps a height when no length has clean hits.
    const int yStep = TickStep(std::max(1, highest));
    // Rounds the largest count up to a whole number of steps so the top tick ends the scale: 12
    // with a step of 5 gives 15. It is at least 1, as yOf divides by it.
    const int most = std::max(1, (std::max(1, highest) + yStep - 1) / yStep * yStep);
    const auto lengths = static_cast<int>(hits_.size());
    const double step = static_cast<double>(area.width()) / lengths;
    const auto yOf = [&](int count) {
        return area.bottom() - static_cast<double>(count) * area.height() / most;
    };
    const auto xOf = [&](int length) {  // the middle of the length's step
        return area.left() + step * (length - 0.5);
    };

    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    for (int count = 0; count <= most; count += yStep) {
        const int y = static_cast<int>(std::lround(yOf(count)));
        painter.drawLine(area.left() - kTick, y, area.left(), y);
        const QString value = QString::number(count);
        painter.drawText(area.left() - kTick - 2 - metrics.horizontalAdvance(value),
                         y + metrics.ascent() / 2, value);
    }
    const int xStep = TickStep(lengths);
    // Starts at the first step because there is no length 0; 12 lengths get ticks at 5 and 10.
    for (int length = xStep; length <= lengths; length += xStep) {
        const int x = static_cast<int>(std::lround(xOf(length)));
        painter.drawLine(x, area.bottom(), x, area.bottom() + kTick);
        const QString value = QString::number(length);
        painter.drawText(x - metrics.horizontalAdvance(value) / 2,
                         area.bottom() + kTick + metrics.ascent(), value);
    }
    // Beside the axis, clear of its values.
    painter.drawText(area.left() + kTick, kMargin + metrics.ascent(), "clean files");
    const QString xName = "length in bytes";
    painter.drawText(area.right() - metrics.horizontalAdvance(xName),
                     height() - kMargin - metrics.descent(), xName);

    QPainterPath steps;
    steps.moveTo(area.left(), yOf(hits_.front()));
    for (int i = 0; i < lengths; ++i) {
        const double left = area.left() + step * i;
        // The first line rises or falls to this count at the step's left edge, the second runs
        // level across its width.
        steps.lineTo(left, yOf(hits_[static_cast<std::size_t>(i)]));
        steps.lineTo(left + step, yOf(hits_[static_cast<std::size_t>(i)]));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawPath(steps);
    // SetCurve stores the length unchecked, so this test skips 0 and lengths past the end before
    // chosen_ - 1 is used as an index.
    if (chosen_ > 0 && chosen_ <= hits_.size()) {
        const double x = xOf(static_cast<int>(chosen_));
        painter.setPen(QPen(Qt::darkGreen, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString label =
            QString::number(chosen_) + " bytes kept, " + Files(hits_[chosen_ - 1]);
        // Kept inside the area; a label wider than the area starts at its left.
        const double leftmost = area.left() + 4;
        // std::clamp needs its lower bound not to exceed the upper, which a label wider than the
        // area would otherwise break.
        const double rightmost = std::max(
            leftmost, static_cast<double>(area.right() - metrics.horizontalAdvance(label)));
        const double labelX = std::clamp(x + 4, leftmost, rightmost);
        painter.drawText(QPointF(labelX, area.top() + metrics.ascent()), label);
    }
}
