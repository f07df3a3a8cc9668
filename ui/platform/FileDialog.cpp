/*
 * Runs the platform service's file chooser and reduces its answer to IDOK with a stored path, or
 * to IDCANCEL. The constructor's values are only kept until DoModal copies them into a request. A
 * successful run may then move the process to the chosen folder, and the current directory is
 * where each chooser starts.
 */
#include "platform/FileDialog.h"

#include <unistd.h>

#include "platform/PlatformService.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"

namespace {

// A new file name asks before it is taken; No goes back to the chooser.
bool ConfirmCreate(QWidget* owner, const std::string& path) {
    if (::access(path.c_str(), F_OK) == 0) {
        return true;
    }
    return PlatformService::Current().ShowMessage(
               owner, path + "\nThis file does not exist.\nDo you want to create it?", "Save As",
               MB_ICONWARNING | MB_YESNO) == IDYES;
}

}  // namespace

CFileDialog::CFileDialog(bool open, std::string defaultExtension, std::string fileName,
                         unsigned flags, std::string filter, QWidget* parent)
    : open_(open),
      defaultExtension_(std::move(defaultExtension)),
      fileName_(std::move(fileName)),
      flags_(flags),
      filter_(std::move(filter)),
      parent_(parent) {}

int CFileDialog::DoModal() {
    FileChoiceRequest request;
    request.open = open_;
    request.defaultExtension = defaultExtension_;
    request.initialName = fileName_;
    request.flags = flags_;
    request.filter = filter_;
    request.folder = GetCurrentDirectory();
    std::optional<std::string> chosen;
    // Each No from ConfirmCreate reopens the chooser with the same request. Cancelling returns
    // from inside the loop, so path_ keeps what an earlier run stored.
    do {
        chosen = PlatformService::Current().ChooseFile(parent_, request);
        if (!chosen || chosen->empty()) {
            return IDCANCEL;
        }
    } while (!open_ && (flags_ & OFN_CREATEPROMPT) && !ConfirmCreate(parent_, *chosen));
    path_ = *chosen;
    if (!(flags_ & OFN_NOCHANGEDIR)) {
        const std::size_t slash = path_.rfind('/');
        if (slash != std::string::npos) {
            // For "/a.txt" slash is 0 and substr would be empty, hence "/"; "/home/a.txt" gives
            // "/home".
            const std::string folder = slash == 0 ? "/" : path_.substr(0, slash);
            if (::chdir(folder.c_str()) != 0) {
                // The choice stands even when its folder cannot become current.
            }
        }
    }
    return IDOK;
}
