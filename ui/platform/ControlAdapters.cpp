#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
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

// What a single-line edit keeps of typed or pasted text, as on Win32: the
// first line only (line breaks before any text are dropped), capitals in an
// upper-case edit, digits alone in a number edit.
class SingleLineValidator : public QValidator {
public:
    SingleLineValidator(bool upperCase, bool digitsOnly, QObject* parent)
        : QValidator(parent), upperCase_(upperCase), digitsOnly_(digitsOnly) {}

    State validate(QString& input, int& cursor) const override {
        input = FirstLine(input);
        cursor = std::min(cursor, static_cast<int>(input.size()));
        if (upperCase_) {
            input = input.toUpper();
        }
        if (digitsOnly_ &&
            std::any_of(input.begin(), input.end(), [](QChar c) { return c < '0' || c > '9'; })) {
            return Invalid;
        }
        return Acceptable;
    }

    static QString FirstLine(const QString& text) {
        static const QRegularExpression kBreak("[\\r\\n]");
        qsizetype start = 0;
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) {
            ++start;
        }
        const qsizetype end = text.indexOf(kBreak, start);
        return text.mid(start, end < 0 ? -1 : end - start);
    }

private:
    bool upperCase_;
    bool digitsOnly_;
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
        edit.setValidator(new SingleLineValidator(edit.property("upperCase").toBool(),
                                                  edit.property("digitsOnly").toBool(), &edit));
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
        const QString line = SingleLineValidator::FirstLine(text);
        edit.setText(edit.property("upperCase").toBool() ? line.toUpper() : line);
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
// the line; Tab and Shift+Tab move the focus, Ctrl+Tab types a tab.
class DialogEditKeys : public QObject {
public:
    using QObject::QObject;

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
                return false;
        }
    }
};

// Turns the letters of every change to an upper-case edit into capitals,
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
        edit.installEventFilter(new DialogEditKeys(&edit));
        if (edit.property("upperCase").toBool()) {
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
        if (combo.isEditable()) {
            combo.setValidator(new SingleLineValidator(false, false, &combo));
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
