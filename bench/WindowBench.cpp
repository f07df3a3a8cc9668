// Opening the main window on the bench database, from the path's last key
// to the list painted, beside the database read alone with the same options.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPixmap>

#include <cstdlib>
#include <memory>

#include "bench/BenchData.h"
#include "organizer/OrganizerDlg.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "store/DatabaseLoad.h"
#include "store/OwningStore.h"
#include "store/SignatureStore.h"

namespace {

void BM_OpenWindow(benchmark::State& state) {
    const std::string& path = BenchDatabasePath();
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<COrganizerDlg>();
        dialog->Create();
        // A fixed size keeps the painted area the same from one iteration to the next.
        dialog->Window()->resize(980, 560);
        dialog->Window()->show();
        // Handles the events of showing the empty window now, so that its first layout and paint
        // are not charged to the opening.
        QApplication::processEvents();
        state.ResumeTiming();
        dialog->SetDlgItemPath(IDC_DATABASE_PATH, path);
        // Runs whatever the new path has queued while the clock is on. Without it that work could
        // slip past the measurement.
        QApplication::processEvents();
        // grab() renders the window into a pixmap before it returns, so the painting is inside the
        // timed part even with no screen.
        benchmark::DoNotOptimize(dialog->Window()->grab());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}

void BM_OpenWindow_Floor(benchmark::State& state) {
    const std::string& path = BenchDatabasePath();
    for (auto _ : state) {
        auto store = std::make_unique<OwningStore>();
        std::int32_t counter = 0;
        DatabaseLoadOptions options;
        // The window is measured against this read, so these options have to stay equal to the
        // ones the dialog loads with.
        options.rejectListPath = path + ".reject.lst";
        benchmark::DoNotOptimize(LoadDatabaseFile(path, *store, counter, options));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWindow_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // No display is needed to measure.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    RegisterResources();
    // One read first: the memory a process takes from the system the first
    // time costs far more on some machines (virtual ones), and the window and
    // its floor should both find it taken, whichever runs first.
    {
        OwningStore store;
        std::int32_t counter = 0;
        LoadDatabaseFile(BenchDatabasePath(), store, counter, {});
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
