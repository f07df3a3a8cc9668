// The Check window's run over real files beside `ruvo-sig test` on the same
// database and folders, and how long a keystroke posted to the main list
// waits while a run goes on. The files are those `scripts/bootstrap bench`
// fetches; `make bench` writes the database from them (build/bench-real.txt).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "dialogs/CheckSignaturesDlg.h"
#include "organizer/OrganizerDlg.h"
#include "platform/ReportListView.h"
#include "res/resource.h"
#include "support/ProcessRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kDatabase[] = "build/bench-real.txt";
constexpr char kSamples[] = "build/bench-packed";
constexpr char kClean[] = "build/bench-corpus";

bool HaveFiles(benchmark::State& state) {
    for (const char* path : {kDatabase, kSamples, kClean}) {
        if (!std::filesystem::exists(path)) {
            state.SkipWithError(
                "run `make bench`, which fetches the files and writes the database");
            return false;
        }
    }
    return true;
}

// The main window on the database with the Check window open, its lint done
// and its folders set.
struct CheckSetup {
    COrganizerDlg main;
    CCheckSignaturesDlg* check = nullptr;

    CheckSetup() {
        main.Create();
        main.Window()->show();
        main.SetDlgItemPath(IDC_DATABASE_PATH, std::filesystem::absolute(kDatabase).string());
        main.OnSysCommand(IDM_CHECK_SIGNATURES);
        check = main.CheckWindow();
        check->SetDlgItemPath(IDC_SAMPLES_FOLDER, std::filesystem::absolute(kSamples).string());
        check->SetDlgItemPath(IDC_CLEAN_FOLDER, std::filesystem::absolute(kClean).string());
        WaitIdle();
    }
    void Run() {
        NotifyInfo click;
        check->Dispatch(Notification::ButtonClicked, IDC_CHECK_RUN, click);
    }
    // Sleeps in the event loop, as the window does, so the run has the cores.
    void WaitIdle() {
        while (check->IsRunning() || check->IsLinting()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

void BM_CheckRun(benchmark::State& state) {
    if (!HaveFiles(state)) {
        return;
    }
    CheckSetup setup;
    for (auto _ : state) {
        setup.Run();
        setup.WaitIdle();
    }
}

void BM_CheckRun_Floor(benchmark::State& state) {
    if (!HaveFiles(state)) {
        return;
    }
    for (auto _ : state) {
        const ProcessResult test =
            RunProcess(RUVO_SIG_PATH,
                       {"test", "--samples", std::filesystem::absolute(kSamples).string(),
                        "--clean", std::filesystem::absolute(kClean).string(),
                        std::filesystem::absolute(kDatabase).string()},
                       ".");
        if (test.status != 0) {
            state.SkipWithError("ruvo-sig test failed");
            return;
        }
    }
}

// Counts how long each key press posted to the list waited for its turn.
class KeyWait : public QObject {
public:
    Clock::time_point posted;
    bool delivered = true;
    double longestMs = 0;
    double totalMs = 0;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !delivered) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++count;
            delivered = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_KeystrokeDuringCheckRun(benchmark::State& state) {
    if (!HaveFiles(state)) {
        return;
    }
    CheckSetup setup;
    QWidget* list = setup.main.GetDlgItem(IDC_RECORD_LIST);
    KeyWait wait;
    list->installEventFilter(&wait);
    for (auto _ : state) {
        setup.Run();
        // A key about every 10 ms, as a fast typist's, until the run ends.
        while (setup.check->IsRunning()) {
            if (wait.delivered) {
                wait.delivered = false;
                wait.posted = Clock::now();
                QApplication::postEvent(
                    list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        setup.WaitIdle();
    }
    state.counters["longest_wait_ms"] = wait.longestMs;
    state.counters["mean_wait_ms"] = wait.count > 0 ? wait.totalMs / wait.count : 0;
    state.counters["keys"] = wait.count;
}

BENCHMARK(BM_CheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckRun_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeDuringCheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
