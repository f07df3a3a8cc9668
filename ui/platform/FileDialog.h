#pragma once

#include <string>

class QWidget;

// An open or save file chooser with the MFC constructor's parameters. A
// confirmed choice without OFN_NOCHANGEDIR makes the chosen file's folder the
// process's current directory.
class CFileDialog {
public:
    CFileDialog(bool open, std::string defaultExtension, std::string fileName, unsigned flags,
                std::string filter, QWidget* parent = nullptr);

    // IDOK once a file was chosen, else IDCANCEL.
    int DoModal();
    const std::string& GetPathName() const { return path_; }

private:
    bool open_;
    std::string defaultExtension_;
    std::string fileName_;
    unsigned flags_;
    std::string filter_;
    QWidget* parent_;
    std::string path_;
};
