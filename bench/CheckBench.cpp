// The Check window's run over real files beside `ruvo-sig test` on the same
// database and folders, and how long a keystroke posted to the main list
// waits while a run goes on. The files are those `scripts/bootstrap bench`
// fetches; `make bench` writes the database from them (build/bench-real.txt).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/KeyWait.h"
#include "dialogs/CheckSignaturesDlg.h"
#include "organizer/OrganizerDlg.h"
#include "platform/ReportListView.h"
#include "res/resource.h"
#include "support/ProcessRunner.h"

namespace {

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
        wait.TypeWhile(list, [&] { return setup.check->IsRunning(); });
        setup.WaitIdle();
    }
    wait.Report(state);
}

BENCHMARK(BM_CheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckRun_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeDuringCheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
