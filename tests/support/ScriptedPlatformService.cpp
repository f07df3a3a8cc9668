/*
 * Stands in for the user in GUI tests. The overrides for boxes, choosers and menus first record
 * the request, then take the next answer from the front of a queue, or fall back to a fixed one
 * when it is empty. DialogGoingModal does the same with scripts that act on the dialog, and
 * ScriptedPlatform swaps the service in and out.
 */
#include "support/ScriptedPlatformService.h"

#include <QDialog>

#include "platform/AnsiCodec.h"
#include "platform/Dialog.h"
#include "platform/Win32Constants.h"

int ScriptedPlatformService::ShowMessage(QWidget*, const std::string& text,
                                         const std::string& caption, unsigned flags) {
    messages.push_back({text, caption, flags});
    // Runs before the answer is looked up, so the callback can still queue the answer for this
    // very box.
    if (onMessage) {
        onMessage(messages.back());
    }
    if (!messageAnswers.empty()) {
        const int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // The mask drops icon and default-button flags, so MB_YESNO combined with an icon still gets
    // IDNO.
    const unsigned buttons = flags & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
}

void ScriptedPlatformService::Beep(unsigned type) {
    beeps.push_back(type);
}

std::optional<std::string> ScriptedPlatformService::ChooseFile(QWidget*,
                                                               const FileChoiceRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    // A queued nullopt is a cancelled chooser too, which lets a test cancel one request and answer
    // the next.
    std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::string ScriptedPlatformService::ChooseFolder(QWidget*, const std::string&,
                                                  const std::string& startFolder) {
    folderStarts.push_back(startFolder);
    if (folderAnswers.empty()) {
        return {};
    }
    std::string answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

int ScriptedPlatformService::TrackPopupMenu(QWidget*, const std::vector<MenuItem>& items, QPoint) {
    menus.push_back(items);
    if (menuAnswers.empty()) {
        return 0;
    }
    const int answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
}

std::string ScriptedPlatformService::Setting(const std::string& key) {
    // A lookup with find, so that reading an unknown key gives an empty string without adding an
    // entry to settings.
    const auto found = settings.find(key);
    return found != settings.end() ? found->second : std::string();
}

void ScriptedPlatformService::SetSetting(const std::string& key, const std::string& value) {
    settings[key] = value;
}

bool ScriptedPlatformService::SetClipboardText(const std::string& text) {
    // A refused text is not recorded, so clipboard lists only what was accepted.
    if (!clipboardAvailable) {
        return false;
    }
    clipboard.push_back(text);
    return true;
}

void ScriptedPlatformService::DialogGoingModal(CDialog& dialog) {
    dialog.Window()->show();
    modalCaptions.push_back(ToAnsi(dialog.Window()->windowTitle()));
    if (!modalScripts.empty()) {
        // Taken off the queue before it runs: a script that opens another modal dialog leads back
        // here, and that dialog must get the next script.
        const std::function<void(CDialog&)> script = std::move(modalScripts.front());
        modalScripts.pop_front();
        script(dialog);
    }
    // A script may have ended the dialog already, and its result must then stand.
    if (!dialog.IsEnded()) {
        dialog.EndDialog(IDCANCEL);
    }
}

ScriptedPlatform::ScriptedPlatform() {
    auto service = std::make_unique<ScriptedPlatformService>();
    // The plain pointer is kept because ownership moves to Install on the next line; it is valid
    // only while the service stays installed.
    service_ = service.get();
    previous_ = PlatformService::Install(std::move(service));
}

ScriptedPlatform::~ScriptedPlatform() {
    // Nested objects must end in reverse order, or an outer service would be put back too early.
    PlatformService::Install(std::move(previous_));
}
