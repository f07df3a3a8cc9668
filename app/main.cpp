#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "organizer/OrganizerApp.h"
#include "res/Icons.h"
#include "res/Resources.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    // Answered before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ruvo-organizer %s\n", RUVO_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: ruvo-organizer [--version | --help]\n"
            "Opens the signature organizer's window; see ruvo-organizer(1).\n");
        return 0;
    }
    QApplication application(argc, argv);
    RegisterResources();
    QApplication::setWindowIcon(QIcon(LoadIconResource(IDR_MAINFRAME)));
    // The tests run their copies under a lock of their own, so that a copy the
    // user has open neither stops them nor is stopped by them.
    const char* testLock = std::getenv("RUVO_INSTANCE_LOCK");
    COrganizerApp organizer(testLock != nullptr && *testLock != '\0' ? testLock : "Talvex");
    return organizer.Run();
}
