#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "platform/BackgroundJob.h"
#include "tasks/TaskProgress.h"

// Long work on a thread of its own that reports through a TaskProgress: the
// window's thread shows the progress every tick while it runs, can stop it,
// and gets its result in `done`. One task at a time; the window stays
// responsive throughout.
class TaskRunner {
public:
    explicit TaskRunner(std::chrono::milliseconds tickEvery);
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;
    // Stops the task and waits for its thread; a result still to come is dropped.
    ~TaskRunner();

    bool Running() const { return job_.Running(); }
    // The running task's progress, or the last one's; null before the first.
    const TaskProgress* Progress() const { return progress_.get(); }
    // Asks the running task to stop (it ends at its next item).
    void Stop();

    // `work(progress)` runs on a thread of its own and must not throw;
    // `tick(progress)` runs on the window's thread every tick while it goes,
    // `done(result)` there once it is over. False while a task runs.
    template <class Work, class Done>
    bool Start(Work work, Done done, std::function<void(const TaskProgress&)> tick = {}) {
        if (job_.Running()) {
            return false;
        }
        progress_ = std::make_shared<TaskProgress>();
        tick_ = std::move(tick);
        if (tick_) {
            timer_.start();
        }
        return job_.Start(
            [work = std::move(work), progress = progress_] { return work(*progress); },
            [this, done = std::move(done)](auto result) {
                timer_.stop();
                done(std::move(result));
            });
    }

    // From the task's thread: runs `step` on the window's thread and waits
    // for it (a box the user answers before the work goes on). Returns at
    // once, without it, once the task is asked to stop.
    void OnWindowThread(const std::function<void()>& step);

private:
    std::shared_ptr<TaskProgress> progress_;
    std::function<void(const TaskProgress&)> tick_;
    QObject receiver_;
    QTimer timer_;
    BackgroundJob job_;
};
