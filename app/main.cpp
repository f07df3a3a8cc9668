#include <QApplication>
#include <QIcon>

#include <cstdlib>

#include "app/OrganizerApp.h"
#include "res/Icons.h"
#include "res/Resources.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    RegisterResources();
    QApplication::setWindowIcon(QIcon(LoadIconResource(IDR_MAINFRAME)));
    // The tests run their copies under a lock of their own, so that a copy the
    // user has open neither stops them nor is stopped by them.
    const char* testLock = std::getenv("RUVO_INSTANCE_LOCK");
    COrganizerApp organizer(testLock != nullptr && *testLock != '\0' ? testLock : "Talvex");
    return organizer.Run();
}
