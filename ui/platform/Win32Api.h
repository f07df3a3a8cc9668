#pragma once

#include <string>

class QWidget;

// Message box through the platform service; returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags);

// A message box's words and kind; ui/res/BoxTexts.h names every one.
struct BoxText {
    const char* text;
    const char* caption;
    unsigned flags;
};
int MessageBox(QWidget* owner, const BoxText& box);
// The box with words made for the case (a name before the box's own words, say).
int MessageBox(QWidget* owner, const BoxText& box, const std::string& text);

void MessageBeep(unsigned type);

// The folder browser, opening on the process's current directory; an empty
// result when nothing was chosen.
std::string BrowseForFolder(QWidget* owner, const std::string& title, unsigned flags);

// Copies text to the clipboard; false when the clipboard could not be taken.
bool SetClipboardText(const std::string& text);

std::string GetCurrentDirectory();
