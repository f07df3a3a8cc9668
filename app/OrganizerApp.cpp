/*
 * Runs the program as one modal dialog under a named instance lock: the dialog's whole life lies
 * inside InitInstance, and ExitInstance then lets the lock go.
 */
#include "app/OrganizerApp.h"

#include "app/OrganizerDlg.h"
#include "platform/SingleInstanceLock.h"

COrganizerApp::COrganizerApp() = default;
COrganizerApp::~COrganizerApp() = default;

bool COrganizerApp::InitInstance() {
    instanceLock_ = std::make_unique<SingleInstanceLock>("Talvex");
    if (!instanceLock_->IsHeld()) {
        // Run ignores this result, so ExitInstance follows here too.
        return false;
    }
    COrganizerDlg dialog;
    dialog.DoModal();
    return false;
}

int COrganizerApp::ExitInstance() {
    instanceLock_.reset();
    return 0;
}

int COrganizerApp::Run() {
    InitInstance();
    return ExitInstance();
}
