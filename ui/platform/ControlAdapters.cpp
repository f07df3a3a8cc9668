#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <array>

#include "platform/ControlAdapter.h"
#include "platform/Dialog.h"
#include "platform/ReportListView.h"
#include "platform/SpinButton.h"

namespace {

void Notify(CDialog& dialog, Notification code, int id) {
    NotifyInfo info;
    dialog.Dispatch(code, id, info);
}

// Clears a combo box's selection but keeps what is typed in its field.
void Deselect(QComboBox& combo, QLineEdit& field) {
    if (combo.currentIndex() == -1) {
        return;
    }
    const QString typed = field.text();
    const int cursor = field.cursorPosition();
    {
        const QSignalBlocker quiet(&combo);
        combo.setCurrentIndex(-1);
    }
    field.setText(typed);
    field.setCursorPosition(cursor);
}

// What a single-line edit keeps of what is typed or pasted into it, as on
// Win32: of the text that came in, its first line (line breaks before any
// text dropped), the rest of the field as it was; capitals in an upper-case
// edit; digits alone in a number edit.
class SingleLineValidator : public QValidator {
public:
    SingleLineValidator(QLineEdit& edit, bool upperCase, bool digitsOnly)
        : QValidator(&edit), upperCase_(upperCase), digitsOnly_(digitsOnly), before_(edit.text()) {
        QObject::connect(&edit, &QLineEdit::textChanged, this,
                         [this](const QString& text) { before_ = text; });
    }

    State validate(QString& input, int& cursor) const override {
        // The text that came in lies between what the field kept of its start and its end.
        qsizetype start = 0;
        while (start < input.size() && start < before_.size() && input[start] == before_[start]) {
            ++start;
        }
        qsizetype end = 0;
        while (end < input.size() - start && end < before_.size() - start &&
               input[input.size() - 1 - end] == before_[before_.size() - 1 - end]) {
            ++end;
        }
        const QString added = input.mid(start, input.size() - start - end);
        if (added.contains('\r') || added.contains('\n')) {
            const QString line = FirstLine(added);
            input = input.left(start) + line + input.right(end);
            cursor = static_cast<int>(start + line.size());
        }
        if (upperCase_) {
            input = input.toUpper();
        }
        if (digitsOnly_ &&
            std::any_of(input.begin(), input.end(), [](QChar c) { return c < '0' || c > '9'; })) {
            return Invalid;
        }
        return Acceptable;
    }

private:
    static QString FirstLine(const QString& text) {
        qsizetype start = 0;
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) {
            ++start;
        }
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        return text.mid(start, end - start);
    }

    bool upperCase_;
    bool digitsOnly_;
    QString before_;
};

template <class Widget>
class AdapterOf : public ControlAdapter {
public:
    bool Handles(const QWidget& widget) const override {
        return qobject_cast<const Widget*>(&widget) != nullptr;
    }
    bool SetText(QWidget& widget, const QString& text) const override {
        return Set(static_cast<Widget&>(widget), text);
    }
    QString Text(const QWidget& widget) const override {
        return Get(static_cast<const Widget&>(widget));
    }

protected:
    virtual bool Set(Widget& widget, const QString& text) const = 0;
    virtual QString Get(const Widget& widget) const = 0;
};

class EditAdapter : public AdapterOf<QLineEdit> {
public:
    void Prepare(QWidget& widget, const QWidget&) const override {
        auto& edit = static_cast<QLineEdit&>(widget);
        edit.setValidator(new SingleLineValidator(edit, edit.property("upperCase").toBool(),
                                                  edit.property("digitsOnly").toBool()));
        if (edit.property("centred").toBool()) {
            edit.setAlignment(Qt::AlignCenter);
        }
    }
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        QObject::connect(static_cast<QLineEdit*>(&widget), &QLineEdit::textChanged, dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::EditChange, id); });
        widget.installEventFilter(dialog.Window());
    }

protected:
    bool Set(QLineEdit& edit, const QString& text) const override {
        const QSignalBlocker quiet(&edit);
        edit.setText(edit.property("upperCase").toBool() ? text.toUpper() : text);
        // As on Win32, setting an edit's text always raises its change notification.
        return true;
    }
    QString Get(const QLineEdit& edit) const override { return edit.text(); }
};

class LabelAdapter : public AdapterOf<QLabel> {
protected:
    bool Set(QLabel& label, const QString& text) const override {
        label.setText(text);
        return false;
    }
    QString Get(const QLabel& label) const override { return label.text(); }
};

class ButtonAdapter : public AdapterOf<QAbstractButton> {
public:
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        QObject::connect(static_cast<QAbstractButton*>(&widget), &QAbstractButton::clicked,
                         dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::ButtonClicked, id); });
    }

protected:
    bool Set(QAbstractButton& button, const QString& text) const override {
        button.setText(text);
        return false;
    }
    QString Get(const QAbstractButton& button) const override { return button.text(); }
};

// Keys of a multi-line edit in a dialog, as on Win32 without the want-return
// style: Enter goes to the dialog (its default button), Ctrl+Enter breaks
// the line; Tab and Shift+Tab move the focus, Ctrl+Tab types a tab. In an
// upper-case edit, letters typed or pasted with the keyboard go in as
// capitals, so that undo takes back what went in.
class DialogEditKeys : public QObject {
public:
    DialogEditKeys(bool upperCase, QObject* parent) : QObject(parent), upperCase_(upperCase) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* edit = static_cast<QPlainTextEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = (key->modifiers() & Qt::ControlModifier) != 0;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (control) {
                    if (!edit->isReadOnly()) {
                        edit->insertPlainText("\n");
                    }
                } else {
                    QCoreApplication::sendEvent(edit->window(), key);
                }
                return true;
            case Qt::Key_Tab:
                if (control && !edit->isReadOnly()) {
                    edit->insertPlainText("\t");
                    return true;
                }
                return false;
            default:
                return upperCase_ && Capitalize(*edit, *key);
        }
    }

private:
    static bool Capitalize(QPlainTextEdit& edit, const QKeyEvent& key) {
        if (key.matches(QKeySequence::Paste)) {
            edit.insertPlainText(QGuiApplication::clipboard()->text().toUpper());
            return true;
        }
        const QString upper = key.text().toUpper();
        if (upper == key.text()) {
            return false;
        }
        QKeyEvent capital(key.type(), key.key(), key.modifiers(), upper, key.isAutoRepeat(),
                          static_cast<ushort>(key.count()));
        QCoreApplication::sendEvent(&edit, &capital);
        return true;
    }

    bool upperCase_;
};

// Whatever else comes into an upper-case edit (a paste from its menu, a
// drop, text set by the program) is turned into capitals once it is in,
// one character for one so that the cursor keeps its place.
void KeepUpperCase(QPlainTextEdit& edit) {
    QTextDocument* document = edit.document();
    QObject::connect(
        document, &QTextDocument::contentsChange, &edit, [document](int position, int, int added) {
            QTextCursor range(document);
            range.setPosition(position);
            range.setPosition(std::min(position + added, document->characterCount() - 1),
                              QTextCursor::KeepAnchor);
            const QString text = range.selectedText();
            QString upper = text;
            for (QChar& c : upper) {
                c = c.toUpper();
            }
            if (upper != text) {
                range.insertText(upper);
            }
        });
}

// The multi-line text box (a rich edit on Win32).
class TextBoxAdapter : public AdapterOf<QPlainTextEdit> {
public:
    void Prepare(QWidget& widget, const QWidget&) const override {
        auto& edit = static_cast<QPlainTextEdit&>(widget);
        edit.setTabChangesFocus(true);
        const bool upperCase = edit.property("upperCase").toBool();
        edit.installEventFilter(new DialogEditKeys(upperCase, &edit));
        if (upperCase) {
            KeepUpperCase(edit);
        }
    }
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        QObject::connect(static_cast<QPlainTextEdit*>(&widget), &QPlainTextEdit::textChanged,
                         dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::EditChange, id); });
    }

protected:
    bool Set(QPlainTextEdit& text, const QString& value) const override {
        const QSignalBlocker quiet(&text);
        text.setPlainText(value);
        return false;
    }
    QString Get(const QPlainTextEdit& text) const override {
        // Line breaks read back as CR LF, as from a rich edit.
        return text.toPlainText().replace('\n', "\r\n");
    }
};

class ComboAdapter : public AdapterOf<QComboBox> {
public:
    void Prepare(QWidget& widget, const QWidget&) const override {
        auto& combo = static_cast<QComboBox&>(widget);
        if (QLineEdit* field = combo.lineEdit()) {
            field->setValidator(new SingleLineValidator(*field, false, false));
        }
    }
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        auto* combo = static_cast<QComboBox*>(&widget);
        QObject::connect(combo, &QComboBox::activated, dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::ComboSelChange, id); });
        // Only the user's typing raises the edit notification, not text set by
        // the program; typed text is no item, so no item stays selected.
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, dialog.Window(),
                             [&dialog, id, combo, edit] {
                                 Deselect(*combo, *edit);
                                 Notify(dialog, Notification::ComboEditChange, id);
                             });
        }
    }

protected:
    bool Set(QComboBox& combo, const QString& text) const override {
        const QSignalBlocker quiet(&combo);
        combo.setEditText(text);
        return false;
    }
    QString Get(const QComboBox& combo) const override { return combo.currentText(); }
};

class ListAdapter : public AdapterOf<ReportListView> {
public:
    void Prepare(QWidget& widget, const QWidget&) const override {
        if (widget.property("noSortHeader").toBool()) {
            static_cast<ReportListView&>(widget).Header().setSectionsClickable(false);
        }
    }
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        static_cast<ReportListView&>(widget).ConnectTo(dialog, id);
    }

protected:
    bool Set(ReportListView&, const QString&) const override { return false; }
    QString Get(const ReportListView&) const override { return {}; }
};

// The up-down control steps the edit the template names as its buddy.
class SpinAdapter : public AdapterOf<SpinButton> {
public:
    void Prepare(QWidget& widget, const QWidget& window) const override {
        const QString buddy = widget.property("buddy").toString();
        static_cast<SpinButton&>(widget).SetBuddy(
            buddy.isEmpty() ? nullptr : window.findChild<QLineEdit*>(buddy));
    }

protected:
    bool Set(SpinButton&, const QString&) const override { return false; }
    QString Get(const SpinButton&) const override { return {}; }
};

}  // namespace

void ControlAdapter::Prepare(QWidget&, const QWidget&) const {}
void ControlAdapter::Wire(QWidget&, CDialog&, int) const {}

const ControlAdapter* AdapterFor(const QWidget& widget) {
    static const EditAdapter edit;
    static const LabelAdapter label;
    static const ButtonAdapter button;
    static const TextBoxAdapter textBox;
    static const ComboAdapter combo;
    static const ListAdapter list;
    static const SpinAdapter spin;
    static const std::array<const ControlAdapter*, 7> adapters = {&edit,  &label, &button, &textBox,
                                                                  &combo, &list,  &spin};
    for (const ControlAdapter* adapter : adapters) {
        if (adapter->Handles(widget)) {
            return adapter;
        }
    }
    return nullptr;
}
