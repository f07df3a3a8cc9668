#pragma once

#include <QWidget>

#include <cstddef>
#include <vector>

// The clean files a signature's beginning of each length matches, drawn
// as steps over the length, with the length chosen marked.
class CleanHitsPlot : public QWidget {
public:
    explicit CleanHitsPlot(QWidget* parent = nullptr);

    // `hits[i]`: the clean files the beginning of i + 1 bytes matches;
    // `chosen`: the length kept, in bytes (0 for none).
    void SetCurve(std::vector<int> hits, std::size_t chosen);
    const std::vector<int>& Hits() const { return hits_; }
    std::size_t Chosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> hits_;
    std::size_t chosen_ = 0;
};
