#pragma once

#include "platform/PlatformService.h"

// The service of a real desktop session, over Qt's boxes and choosers.
class QtPlatformService : public PlatformService {
public:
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
};

// An MFC filter string as Qt name filters: "TXT (*.txt)|*.txt|ALL (*.*)|*.*||"
// gives "TXT (*.txt) (*.txt)" and "ALL (*.*) (*)".
QStringList QtNameFilters(const std::string& mfcFilter);
