#include "organizer/OrganizerApp.h"

#include "organizer/OrganizerDlg.h"
#include "platform/SingleInstanceLock.h"

COrganizerApp::COrganizerApp(std::string lockName) : lockName_(std::move(lockName)) {}
COrganizerApp::~COrganizerApp() = default;

bool COrganizerApp::InitInstance() {
    instanceLock_ = std::make_unique<SingleInstanceLock>(lockName_);
    if (!instanceLock_->IsHeld()) {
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
