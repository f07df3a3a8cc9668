#pragma once

#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDialog;
class QWidget;

struct FileChoiceRequest {
    bool open = true;
    std::string defaultExtension;
    std::string initialName;
    unsigned flags = 0;
    std::string filter;  // MFC form: "TXT (*.txt)|*.txt|ALL (*.*)|*.*||"
    std::string folder;  // where the chooser starts
};

struct MenuItem {
    int command = 0;  // 0 for a separator
    std::string text;
};

// Everything that asks the user or touches the desktop: message boxes,
// choosers, beeps, popup menus and the clipboard. Texts are Windows-1252;
// paths are the file system's bytes. Tests install a scripted double.
class PlatformService {
public:
    virtual ~PlatformService() = default;

    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                            unsigned flags) = 0;
    virtual void Beep(unsigned type) = 0;
    virtual std::optional<std::string> ChooseFile(QWidget* owner,
                                                  const FileChoiceRequest& request) = 0;
    // An empty result: no folder chosen.
    virtual std::string ChooseFolder(QWidget* owner, const std::string& title,
                                     const std::string& startFolder) = 0;
    // The chosen command, or 0 when the menu was dismissed.
    virtual int TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items,
                               QPoint screenPosition) = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;
    // A value kept between runs of the program, in the user's config folder
    // (empty when none was kept); values are bytes, paths as the file system spells them.
    virtual std::string Setting(const std::string& key) = 0;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;
    // Told of a dialog made and about to run its modal loop; a dialog ended
    // here runs no loop.
    virtual void DialogGoingModal(CDialog& dialog);

    // The service in use; a Qt one unless another was installed.
    static PlatformService& Current();
    // Installs a service (null restores the default); returns the previous one.
    static std::unique_ptr<PlatformService> Install(std::unique_ptr<PlatformService> service);
};
