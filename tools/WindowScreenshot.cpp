// Renders the main window with a database loaded and the Check window beside
// it with the results of a run, into a PNG file for the README:
// window-screenshot DATABASE SAMPLES CLEAN OUTPUT.PNG
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "dialogs/CheckSignaturesDlg.h"
#include "organizer/OrganizerDlg.h"
#include "res/Resources.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: window-screenshot DATABASE SAMPLES CLEAN OUTPUT.PNG\n");
        return 2;
    }
    QApplication application(argc, argv);
    RegisterResources();
    COrganizerDlg dialog;
    dialog.Create();
    dialog.Window()->resize(900, 560);
    dialog.Window()->show();
    dialog.SetDlgItemPath(IDC_DATABASE_PATH, argv[1]);
    dialog.OnSysCommand(IDM_CHECK_SIGNATURES);
    CCheckSignaturesDlg& check = *dialog.CheckWindow();
    check.Window()->resize(660, 560);
    check.SetDlgItemPath(IDC_SAMPLES_FOLDER, argv[2]);
    check.SetDlgItemPath(IDC_CLEAN_FOLDER, argv[3]);
    NotifyInfo click;
    check.Dispatch(Notification::ButtonClicked, IDC_CHECK_RUN, click);
    int status = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (check.IsRunning() || check.IsLinting()) {
            return;
        }
        poll.stop();
        // The Check window over the main window's right part, as a user
        // would place it on a small screen.
        const QPixmap main = dialog.Window()->grab();
        const QPixmap beside = check.Window()->grab();
        const QPoint at(main.width() - beside.width() / 2, 80);
        QPixmap shot(at.x() + beside.width(), std::max(main.height(), at.y() + beside.height()));
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, main);
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(at, beside.size()).adjusted(-1, -1, 0, 0));
        painter.drawPixmap(at, beside);
        painter.end();
        status = shot.save(argv[4]) ? 0 : 1;
        // exit, not quit: quit asks the windows to close, and ours may refuse.
        QCoreApplication::exit(status);
    });
    poll.start(100);
    application.exec();
    return status;
}
