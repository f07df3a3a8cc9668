#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

// Work on a thread of its own whose result is handed back to the window's
// thread, where `done` runs through the event queue. One job at a time. The
// job joins its thread when it goes, and a result still queued then is
// dropped, so what the work reads must outlive the job, and `done` may use
// whatever owns it.
class BackgroundJob {
public:
    BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    ~BackgroundJob() { Join(); }

    // From Start until just before `done` runs.
    bool Running() const { return running_; }

    // `work()` runs on a new thread, or here when no thread can start;
    // `done(result)` on this (the window's) thread after it. `work` must not
    // throw: it hands its failures over in its result. False, and nothing
    // started, while the last job's result is still to come.
    template <class Work, class Done>
    bool Start(Work work, Done done) {
        if (running_) {
            return false;
        }
        Join();
        running_ = true;
        auto job = std::make_shared<std::pair<Work, Done>>(std::move(work), std::move(done));
        const auto run = [this, job] {
            auto result = std::make_shared<decltype(job->first())>(job->first());
            QMetaObject::invokeMethod(
                &receiver_,
                [this, job, result] {
                    running_ = false;
                    job->second(std::move(*result));
                },
                Qt::QueuedConnection);
        };
        try {
            thread_ = std::jthread(run);
        } catch (const std::system_error&) {
            run();
        }
        return true;
    }

    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    // Lives on the window's thread; goes after the thread is joined.
    QObject receiver_;
    std::jthread thread_;
    bool running_ = false;
};
