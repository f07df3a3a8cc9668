// Writes the application icon as PNG files for the hicolor theme:
// icon-png OUTDIR NAME writes OUTDIR/<size>x<size>/apps/NAME.png.
#include <QDir>
#include <QImage>

#include <cstdio>

#include "res/icons/organizer.xpm"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon-png OUTDIR NAME\n");
        return 2;
    }
    const QImage icon(kOrganizerIcon);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        // Pixel art keeps its edges when it is enlarged by whole steps.
        const Qt::TransformationMode mode =
            size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        if (!QDir().mkpath(folder) || !icon.scaled(size, size, Qt::KeepAspectRatio, mode)
                                           .save(QString("%1/%2.png").arg(folder, argv[2]))) {
            std::fprintf(stderr, "icon-png: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
