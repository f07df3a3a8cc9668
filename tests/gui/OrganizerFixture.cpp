/*
 * Drives the organizer dialog through real mouse events on the list and its header, and supplies
 * the databases and records that tests act on. WriteDatabase makes a file whose path LoadPath then
 * puts in the path box. Cell reads back what the list shows, while Titles reads the store behind
 * it in store order.
 */
#include "gui/OrganizerFixture.h"

#include <QHeaderView>

#include <cstdio>

#include "dialogs/MakeSignatureDlg.h"
#include "platform/AnsiCodec.h"

void OrganizerWindow::ClickRow(int row) {
    ReportListView* list = List();
    // visualRect answers in viewport coordinates, so a row still out of view would put the click
    // outside the viewport.
    list->scrollTo(list->model()->index(row, 0));
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void OrganizerWindow::ClickHeader(int column) {
    QHeaderView* header = List()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, header->height() / 2));
}

std::string OrganizerWindow::Cell(int row, int column) {
    return ToAnsi(List()->model()->index(row, column).data().toString());
}

std::string OrganizerWindow::WriteDatabase(const std::string& name, int records) {
    std::string content;
    for (int i = 0; i < records; ++i) {
        char block[160];
        std::snprintf(block, sizeof block, "[Title %d]\nsignature = %02X %02X", i, i / 256,
                      i % 256);
        content += block;
        for (int wild = 0; wild < i % 5; ++wild) {
            content += " ??";
        }
        content += i % 2 ? "\nep_only = true\n\n" : "\nep_only = false\n\n";
    }
    const std::string path = dir_.File(name);
    WriteFile(path, content);
    return path;
}

void OrganizerWindow::LoadPath(const std::string& path) {
    dialog_.SetDlgItemPath(IDC_DATABASE_PATH, path);
}

SignatureRecord* OrganizerWindow::AddRecord(const std::string& title, const std::string& signature,
                                            bool epOnly) {
    auto* record = new SignatureRecord;
    record->SetTitle(title);
    record->SetSignature(signature);
    record->epOnly = epOnly ? 1 : 0;
    // The count is read before the add, so the first record gets number 1.
    record->number = dialog_.Store().GetCount() + 1;
    EXPECT_GE(dialog_.Store().Add(record), 0) << "duplicate test record " << signature;
    dialog_.RefreshList();
    return record;
}

std::vector<std::string> OrganizerWindow::Titles() {
    std::vector<std::string> titles;
    for (int i = 0; i < dialog_.Store().GetCount(); ++i) {
        titles.emplace_back(dialog_.Store().GetAt(i)->Title());
    }
    return titles;
}

void FinishMakeWork(CDialog& make) {
    auto& work = static_cast<CMakeSignatureDlg&>(make);
    // qWaitFor keeps the event loop running while it polls, for up to 60 seconds; a timeout fails
    // the test without ending it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !work.IsRunning(); }, 60000));
}
