#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

// The clean files a signature's beginning of each length matches, drawn as
// steps over the length on axes with ticks and values, with the length
// chosen marked and labelled; the cursor's length and count show as a tip.
class CleanHitsPlot : public QWidget {
public:
    explicit CleanHitsPlot(QWidget* parent = nullptr);

    // `hits[i]`: the clean files the beginning of i + 1 bytes matches;
    // `chosen`: the length kept, in bytes (0 for none).
    void SetCurve(std::vector<int> hits, std::size_t chosen);
    const std::vector<int>& Hits() const { return hits_; }
    std::size_t Chosen() const { return chosen_; }

    // The length in bytes under the widget's column `x`; none off the curve.
    std::optional<std::size_t> LengthAt(int x) const;
    // What the tip says at column `x` ("12 bytes: 3 clean files"); empty off the curve.
    QString TipAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Where the steps are drawn, inside the axes' labels.
    QRect Area() const;

    std::vector<int> hits_;
    std::size_t chosen_ = 0;
};
