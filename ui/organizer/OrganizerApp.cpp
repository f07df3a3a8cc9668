/*
 * Runs the main dialog under a single-instance lock and returns once it has closed. InitInstance
 * takes the lock and runs the dialog modally, and ExitInstance frees the lock afterwards, so it is
 * held for as long as the dialog is up.
 */
#include "organizer/OrganizerApp.h"

#include <cctype>

#include "organizer/OrganizerDlg.h"
#include "platform/SingleInstanceLock.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "quality/ActiveCodeModel.h"
#include "res/BoxTexts.h"

COrganizerApp::COrganizerApp(std::string lockName) : lockName_(std::move(lockName)) {}
COrganizerApp::~COrganizerApp() = default;

bool COrganizerApp::InitInstance() {
    instanceLock_ = std::make_unique<SingleInstanceLock>(lockName_);
    if (!instanceLock_->IsHeld()) {
        return false;
    }
    // A code model file named but refused is said at once; the built-in one prices meanwhile.
    if (std::string refused = LoadCodeModel(); !refused.empty()) {
        // The string is not empty here, so front() is valid. The cast to unsigned char keeps
        // toupper defined for characters above 127.
        refused.front() =
            static_cast<char>(std::toupper(static_cast<unsigned char>(refused.front())));
        MessageBox(nullptr, kCodeModelRefused, refused);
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
