/*
 * Measures event-loop delay by posting key presses and timing their arrival. TypeWhile stamps and
 * posts a key, then pumps events; eventFilter takes the time when the key arrives, and Report
 * turns the totals into counters. The object must be installed as an event filter on the same
 * widget first, or the first key never counts as delivered and no second one is posted.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

// Counts how long each key press posted to a widget waited for its turn.
class KeyWait : public QObject {
public:
    std::chrono::steady_clock::time_point posted;
    // True at the start, so that the first pass of TypeWhile posts a key.
    bool delivered = true;
    double longestMs = 0;
    double totalMs = 0;
    int count = 0;

    // Posts a key about every 10 ms, as a fast typist's, to `widget` while
    // `running()` holds.
    template <class Running>
    void TypeWhile(QWidget* widget, Running running) {
        while (running()) {
            // One key is under way at a time, so the single time stamp always belongs to it.
            if (delivered) {
                delivered = false;
                posted = std::chrono::steady_clock::now();
                // The event queue takes ownership of the event and deletes it.
                QApplication::postEvent(
                    widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Report(benchmark::State& state) const {
        state.counters["longest_wait_ms"] = longestMs;
        state.counters["mean_wait_ms"] = count > 0 ? totalMs / count : 0;
        state.counters["keys"] = count;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !delivered) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted)
                    .count();
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++count;
            delivered = true;
        }
        // The base class filters nothing out, so the key still reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};
