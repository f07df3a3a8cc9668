/*
 * Answers the platform service's requests with modal Qt boxes, choosers and menus, the clipboard
 * and a settings file. Where the user is asked, input is converted first, the Qt call then blocks
 * until the answer, and the result is mapped back to Win32 ids, command numbers or bytes. Shown
 * texts pass through FromAnsi, while paths go through QFile's decodeName and encodeName, so a
 * chosen path returns in the file system's own encoding.
 */
#include "platform/QtPlatformService.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include "platform/AnsiCodec.h"
#include "platform/Win32Constants.h"

namespace {

// The settings file: ruvo/ruvo-organizer.conf in the user's config folder.
constexpr char kSettingsOrganization[] = "ruvo";
constexpr char kSettingsApplication[] = "ruvo-organizer";

// The arrow over a box or chooser, even while a handler shows the wait cursor.
class ArrowCursor {
public:
    // Override cursors form a stack: this pushes one and the destructor pops it, uncovering the
    // earlier cursor. A copy would pop twice, hence no copying.
    ArrowCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
    ~ArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QMessageBox::Icon IconOf(unsigned flags) {
    // The mask leaves only the icon bits, so button flags in the same word cannot disturb the
    // match.
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

QStringList QtNameFilters(const std::string& mfcFilter) {
    const QStringList parts = FromAnsi(mfcFilter).split('|');
    QStringList filters;
    // Takes name and pattern parts in pairs. The closing "||" leaves empty parts at the end, and
    // the first empty name stops the loop; a name without a pattern part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            // In Qt "*.*" matches only names containing a dot, while the Windows pattern means
            // every file.
            if (pattern == "*.*") {
                pattern = "*";
            }
        }
        // Qt separates patterns by spaces: "C|*.c;*.h" becomes "C (*.c *.h)".
        filters.append(parts[i] + " (" + patterns.join(' ') + ")");
    }
    return filters;
}

int QtPlatformService::ShowMessage(QWidget* owner, const std::string& text,
                                   const std::string& caption, unsigned flags) {
    QMessageBox box(IconOf(flags), FromAnsi(caption), FromAnsi(text), QMessageBox::NoButton, owner);
    switch (flags & MB_TYPEMASK) {
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // Wide enough for its caption, which the title bar would otherwise cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A caption measuring 200 pixels makes a spacer 320 wide, placed in a new last row across
        // all columns so that it widens the box without moving its contents.
        const int captionWidth = box.fontMetrics().horizontalAdvance(FromAnsi(caption)) + 120;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const ArrowCursor arrow;
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            // An OK press also lands here. In a yes-no box other results count as No, in a
            // yes-no-cancel box as Cancel.
            return (flags & MB_TYPEMASK) == MB_YESNO         ? IDNO
                   : (flags & MB_TYPEMASK) == MB_YESNOCANCEL ? IDCANCEL
                                                             : IDOK;
    }
}

void QtPlatformService::Beep(unsigned) {
    QApplication::beep();
}

std::optional<std::string> QtPlatformService::ChooseFile(QWidget* owner,
                                                         const FileChoiceRequest& request) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open request with OFN_FILEMUSTEXIST restricts the choice to existing files; a save
    // must accept a new name.
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST)
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    dialog.setDirectory(QFile::decodeName(request.folder.c_str()));
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        // The names already say their patterns: show each once.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        dialog.setDefaultSuffix(FromAnsi(request.defaultExtension));
    }
    // Qt asks before overwriting by default, so the question is switched off unless the flag
    // requests it.
    if (!request.open && !(request.flags & OFN_OVERWRITEPROMPT)) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.selectFile(FromAnsi(request.initialName));
    const ArrowCursor arrow;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::string QtPlatformService::ChooseFolder(QWidget* owner, const std::string& title,
                                            const std::string& startFolder) {
    const ArrowCursor arrow;
    const QString folder = QFileDialog::getExistingDirectory(
        owner, FromAnsi(title), QFile::decodeName(startFolder.c_str()));
    // A cancelled chooser gives an empty string, which stays empty through the conversion.
    return QFile::encodeName(folder).toStdString();
}

int QtPlatformService::TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items,
                                      QPoint screenPosition) {
    QMenu menu(owner);
    for (const MenuItem& item : items) {
        if (item.command == 0) {
            menu.addSeparator();
        } else {
            // The command travels in the action's data; a null action after exec means dismissal,
            // reported as 0.
            menu.addAction(FromAnsi(item.text))->setData(item.command);
        }
    }
    const QAction* chosen = menu.exec(screenPosition);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

std::string QtPlatformService::Setting(const std::string& key) {
    const QSettings settings(kSettingsOrganization, kSettingsApplication);
    return settings.value(QString::fromStdString(key)).toByteArray().toStdString();
}

void QtPlatformService::SetSetting(const std::string& key, const std::string& value) {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    // Stored as raw bytes, not as text, so a path that is not valid UTF-8 comes back unchanged.
    settings.setValue(QString::fromStdString(key), QByteArray::fromStdString(value));
}

bool QtPlatformService::SetClipboardText(const std::string& text) {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(FromAnsi(text));
    return true;
}
