#pragma once

#include <gtest/gtest.h>

#include <QDialog>

#include <optional>
#include <string>
#include <utility>

#include "gui/DialogDriver.h"
#include "support/ScriptedPlatformService.h"
#include "support/TempDir.h"

// Any dialog, made and shown offscreen (without its modal loop) in a
// temporary current directory, with a scripted platform service answering
// every box, chooser and nested modal dialog.
template <class Dialog>
class DialogFixture : public ::testing::Test {
protected:
    // Makes the dialog from the arguments, for the test to fill before Show.
    template <class... Args>
    Dialog& Make(Args&&... args) {
        opened_.emplace(std::forward<Args>(args)...);
        return *opened_;
    }
    // Creates the window (OnInitDialog runs) and shows it.
    Dialog& Show() {
        EXPECT_TRUE(opened_->Create());
        opened_->Window()->show();
        return *opened_;
    }
    template <class... Args>
    Dialog& Open(Args&&... args) {
        Make(std::forward<Args>(args)...);
        return Show();
    }
    Dialog& Dlg() { return *opened_; }

    template <class Widget>
    Widget* Control(int id) {
        return ControlOf<Widget>(*opened_, id);
    }
    void Click(int id) { ClickButton(*opened_, id); }
    void Type(int id, const std::string& text) { TypeInto(*opened_, id, text); }
    std::string Text(int id) { return opened_->GetDlgItemText(id); }
    bool Enabled(int id) { return opened_->IsWindowEnabled(id); }
    bool Checked(int id) { return IsChecked(*opened_, id); }

    TempDir dir_;
    CurrentDirectory inDir_{dir_.Path()};
    ScriptedPlatform platform_;
    std::optional<Dialog> opened_;
};
