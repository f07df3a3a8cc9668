#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "gui/DialogFixture.h"
#include "organizer/OrganizerDlg.h"
#include "platform/ReportListView.h"
#include "res/resource.h"

// Waits until what a click started in the Make dialog (a run, Shortest, a
// split) is over.
void FinishMakeWork(CDialog& make);

// The main window, created and shown offscreen in a temporary current
// directory, with a scripted platform service.
class OrganizerWindow : public DialogFixture<COrganizerDlg> {
protected:
    ReportListView* List() { return Control<ReportListView>(IDC_RECORD_LIST); }
    void ClickRow(int row);
    void ClickHeader(int column);
    // The text the list shows in a cell.
    std::string Cell(int row, int column);

    // Writes a database of records "[Title i]" with distinct signatures.
    std::string WriteDatabase(const std::string& name, int records);
    // Puts a path into the database box, which reads it.
    void LoadPath(const std::string& path);
    // Adds a record to the store (numbered on) and refreshes the list.
    SignatureRecord* AddRecord(const std::string& title, const std::string& signature,
                               bool epOnly = false);
    std::vector<int> Selected() { return dialog_.RecordList().GetSelectedItems(); }
    std::vector<std::string> Titles();

    COrganizerDlg& dialog_ = Open();
};
