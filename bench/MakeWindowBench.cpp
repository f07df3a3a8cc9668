// How long a keystroke posted to the main list waits while the Make dialog
// samples 2,000 files, and while its Shortest reads 2,000 clean files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>

#include <cstdint>
#include <string>

#include "bench/KeyWait.h"
#include "dialogs/MakeSignatureDlg.h"
#include "organizer/OrganizerDlg.h"
#include "platform/Dialog.h"
#include "res/resource.h"
#include "support/PeBuilder.h"
#include "support/TempDir.h"

namespace {

constexpr int kFiles = 2000;

// 2,000 small PE files of one family, and 2,000 of another as clean files.
struct Folders {
    // Both folders get the same file names; only the code at the entry point tells the two
    // families apart.
    TempDir samples;
    TempDir clean;

    Folders() {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "file" + std::to_string(i) + ".exe";
            WriteFile(samples.File(name), Program("60 E8 00 00 00 00 5D 81 ED", i));
            WriteFile(clean.File(name), Program("55 8B EC 83 EC 10 53 56 57", i));
        }
    }

    // Places the code and one varying byte at the entry point: address 0x1010 lies at file offset
    // 0x410, as the section maps 0x1000 to 0x400. The byte runs from 10 to 89, so contents repeat
    // every 80 files, and file 80 equals file 0.
    static std::string Program(const std::string& code, int i) {
        return PeBuilder()
            .EntryPoint(0x1010)
            .Section(0x1000, 0x1000, 0x400)
            .Bytes(0x410, HexBytes(code + " " + std::to_string(10 + i % 80)))
            .MinimumSize(0x8000)
            .Build();
    }
};

// Built on the first call, from the MakeSetup constructor and so outside the timed loop, then
// shared by both benchmarks until exit.
const Folders& TheFolders() {
    static const Folders folders;
    return folders;
}

// The main window with the Make dialog open beside it, its folders set.
struct MakeSetup {
    // Has to stay ahead of the Make dialog, which is constructed with a reference to it and is
    // destroyed first.
    COrganizerDlg main;
    CMakeSignatureDlg make{main};

    MakeSetup() {
        main.Create();
        main.Window()->show();
        make.Create();
        make.Window()->show();
        make.SetDlgItemPath(IDC_FOLDER, TheFolders().samples.Path());
        make.SetDlgItemPath(IDC_CLEAN_FOLDER, TheFolders().clean.Path());
    }
    void Click(int id) {
        NotifyInfo click;
        make.Dispatch(Notification::ButtonClicked, id, click);
    }
    void WaitIdle() {
        while (make.IsRunning()) {
            // Sleeps until an event arrives instead of spinning, which would take processor time
            // from the run being waited for.
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

// Times one button of the Make dialog while keys go to the main window's list. The waits add up
// over all iterations, because the KeyWait lives outside the loop and reports once at the end.
void TypeDuring(benchmark::State& state, int button) {
    MakeSetup setup;
    QWidget* list = setup.main.GetDlgItem(IDC_RECORD_LIST);
    KeyWait wait;
    list->installEventFilter(&wait);
    // One whole Make runs before timing starts, so either button is measured with a finished run
    // behind it.
    setup.Click(IDC_RUN_MAKE);
    setup.WaitIdle();
    for (auto _ : state) {
        setup.Click(button);
        // Keys are posted only while the dialog reports that it is running, so the click above
        // must already have started the work when it returns.
        wait.TypeWhile(list, [&] { return setup.make.IsRunning(); });
        setup.WaitIdle();
    }
    wait.Report(state);
}

void BM_KeystrokeDuringMake(benchmark::State& state) {
    TypeDuring(state, IDC_RUN_MAKE);
}

void BM_KeystrokeDuringShortest(benchmark::State& state) {
    TypeDuring(state, IDC_SHORTEST);
}

// Three iterations are fixed here, each a whole run over the 2,000 files; the key counters cover
// the three together.
BENCHMARK(BM_KeystrokeDuringMake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeDuringShortest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
