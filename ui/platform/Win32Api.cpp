/*
 * Win32-style free functions that fetch the current platform service on each call, so nothing is
 * cached here and a replaced service takes effect at the next call.
 */
#include "platform/Win32Api.h"

#include <unistd.h>

#include <QCoreApplication>

#include <vector>

#include "platform/PlatformService.h"

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
               unsigned flags) {
    return PlatformService::Current().ShowMessage(owner, text, caption, flags);
}

int MessageBox(QWidget* owner, const BoxText& box) {
    return MessageBox(owner, box.text, box.caption, box.flags);
}

// Takes only the caption and flags from the box; a caller that wants the box's own words must put
// them into the text.
int MessageBox(QWidget* owner, const BoxText& box, const std::string& text) {
    return MessageBox(owner, text, box.caption, box.flags);
}

void MessageBeep(unsigned type) {
    PlatformService::Current().Beep(type);
}

std::string BrowseForFolder(QWidget* owner, const std::string& title, unsigned) {
    return PlatformService::Current().ChooseFolder(owner, title, GetCurrentDirectory());
}

bool SetClipboardText(const std::string& text) {
    return PlatformService::Current().SetClipboardText(text);
}

std::string GetCurrentDirectory() {
    // The buffer includes the terminating NUL; a longer path makes getcwd fail and the result is
    // empty.
    std::vector<char> buffer(4096);
    return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data())
                                                             : std::string();
}
