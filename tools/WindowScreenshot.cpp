// Renders the main window with a database loaded into a PNG file, for the
// README: window-screenshot DATABASE OUTPUT.PNG
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "organizer/OrganizerDlg.h"
#include "res/Resources.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-screenshot DATABASE OUTPUT.PNG\n");
        return 2;
    }
    QApplication application(argc, argv);
    RegisterResources();
    COrganizerDlg dialog;
    dialog.Create();
    dialog.Window()->resize(980, 560);
    dialog.Window()->show();
    dialog.SetDlgItemPath(IDC_DATABASE_PATH, argv[1]);
    for (int row = 2; row < 5; ++row) {
        dialog.RecordList().SetItemSelected(row, true);
        dialog.RecordList().SetSelectionMark(row);
    }
    dialog.UpdateSelectionStatus();
    int status = 1;
    QTimer::singleShot(500, [&] {
        status = dialog.Window()->grab().save(argv[2]) ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
