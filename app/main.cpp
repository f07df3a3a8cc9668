#include <QApplication>
#include <QIcon>

#include "app/OrganizerApp.h"
#include "res/Icons.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(LoadIconResource(IDR_MAINFRAME)));
    COrganizerApp organizer;
    return organizer.Run();
}
