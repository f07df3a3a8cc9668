#include "platform/TaskRunner.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

// A step handed to the window's thread: whether it has run, and whether the
// task gave up waiting for it (it then does not run at all, unless begun).
struct Handoff {
    std::mutex mutex;
    std::condition_variable ran;
    bool over = false;
    bool abandoned = false;

    void Over() {
        {
            const std::lock_guard lock(mutex);
            over = true;
        }
        ran.notify_all();
    }
};

constexpr std::chrono::milliseconds kStopCheck(50);

}  // namespace

TaskRunner::TaskRunner(std::chrono::milliseconds tickEvery) {
    timer_.setInterval(tickEvery);
    QObject::connect(&timer_, &QTimer::timeout, &receiver_, [this] { tick_(*progress_); });
}

TaskRunner::~TaskRunner() {
    // A task waiting for the window's thread sees the stop and goes on.
    Stop();
    job_.Join();
}

void TaskRunner::Stop() {
    if (progress_) {
        progress_->Stop();
    }
}

void TaskRunner::OnWindowThread(const std::function<void()>& step) {
    // No thread could start and the work runs here: waiting would block for good.
    if (QThread::currentThread() == receiver_.thread()) {
        step();
        return;
    }
    const std::shared_ptr<TaskProgress> progress = progress_;
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        &receiver_,
        [handoff, step] {
            {
                const std::lock_guard lock(handoff->mutex);
                if (handoff->abandoned) {
                    return;
                }
            }
            step();
            handoff->Over();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handoff->mutex);
    while (!handoff->ran.wait_for(lock, kStopCheck, [&] { return handoff->over; })) {
        if (progress && progress->Stopping()) {
            handoff->abandoned = true;
            return;
        }
    }
}
