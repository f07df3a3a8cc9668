#pragma once

#include <memory>

#include "dialogs/StoreHost.h"
#include "interchange/ImportPage.h"
#include "platform/Dialog.h"

namespace Ui {
class ImportDialog;
}  // namespace Ui

// Adds the records of a page saved from the forum, of every page of a saved
// site, or of a YARA rules file to the main window's store.
class CImportDlg : public CDialog {
public:
    enum class Source {
        Orvik = 1,
        Brisk = 2,
        Dnl = 3,
        Kv = 4,
        SavedPage = 5,
        SavedSite = 6,
        YaraFile = 7
    };

    explicit CImportDlg(StoreHost& host, QWidget* parent = nullptr);
    ~CImportDlg() override;

protected:
    void SetupTemplate(QDialog& window) override;
    bool OnInitDialog() override;
    // "Go !".
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP(CImportDlg)

    void OnSavedPage();
    void OnSavedSite();
    void OnYaraFile();
    // What reading the chosen page source gave; nothing when nothing was chosen.
    ImportResult ImportChosen();
    // Asks for a rules file, imports it and says what came of it.
    void ImportYara();

    Source source_ = Source::SavedPage;
    StoreHost& host_;
    // The template's widgets, typed.
    std::unique_ptr<Ui::ImportDialog> ui_;
};
