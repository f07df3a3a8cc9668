#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformService.h"

// A platform service for tests: it records every box, beep, chooser, menu and
// clipboard use and answers from scripts, so nothing ever waits for a person.
class ScriptedPlatformService : public PlatformService {
public:
    struct Message {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    // Answers, used in order; without one a box answers IDOK (or IDNO for a
    // Yes/No or Yes/No/Cancel question), a chooser is cancelled and a menu is
    // dismissed.
    std::deque<int> messageAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::string> folderAnswers;
    std::deque<int> menuAnswers;
    bool clipboardAvailable = true;
    // Run in turn as dialogs go modal, with the dialog made and shown: each
    // drives it and may end it. A dialog still open afterwards, or with no
    // script left, is cancelled, so no test ever waits for a person.
    std::deque<std::function<void(CDialog&)>> modalScripts;
    // Run at every box, after it was recorded: what the user does meanwhile.
    std::function<void(const Message&)> onMessage;

    std::vector<Message> messages;
    std::vector<unsigned> beeps;
    std::vector<FileChoiceRequest> fileRequests;
    std::vector<std::string> folderStarts;
    std::vector<std::vector<MenuItem>> menus;
    std::vector<std::string> clipboard;
    std::vector<std::string> modalCaptions;
    // What Setting gives and SetSetting keeps, for the service's lifetime.
    std::map<std::string, std::string> settings;

    int ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                    unsigned flags) override;
    void Beep(unsigned type) override;
    std::optional<std::string> ChooseFile(QWidget* owner,
                                          const FileChoiceRequest& request) override;
    std::string ChooseFolder(QWidget* owner, const std::string& title,
                             const std::string& startFolder) override;
    int TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items,
                       QPoint screenPosition) override;
    bool SetClipboardText(const std::string& text) override;
    std::string Setting(const std::string& key) override;
    void SetSetting(const std::string& key, const std::string& value) override;
    void DialogGoingModal(CDialog& dialog) override;
};

// Installs a scripted service for its lifetime.
class ScriptedPlatform {
public:
    ScriptedPlatform();
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;
    ~ScriptedPlatform();

    ScriptedPlatformService* operator->() { return service_; }
    ScriptedPlatformService& operator*() { return *service_; }

private:
    ScriptedPlatformService* service_;
    std::unique_ptr<PlatformService> previous_;
};
