/*
 * Gives a dialog one way to set up, read and write its widgets, whatever their Qt class.
 * AdapterFor picks the adapter whose Handles accepts the widget; Prepare then applies the widget's
 * dynamic properties, and Wire turns Qt signals into Notify calls that reach CDialog::Dispatch
 * with the control's id. Text set by the program is kept apart from the user's input by blocking
 * signals in Set, whose result reports whether a change notification is still due.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <array>

#include "platform/ControlAdapter.h"
#include "platform/Dialog.h"
#include "platform/ReportListView.h"
#include "platform/SpinButton.h"

namespace {

// Dispatches with a default NotifyInfo, as these notifications carry nothing beyond their code and
// id.
void Notify(CDialog& dialog, Notification code, int id) {
    NotifyInfo info;
    dialog.Dispatch(code, id, info);
}

// Clears a combo box's selection but keeps what is typed in its field.
void Deselect(QComboBox& combo, QLineEdit& field) {
    // With no item selected there is nothing to clear, and the field's text and cursor stay
    // untouched.
    if (combo.currentIndex() == -1) {
        return;
    }
    // Setting the index to -1 also empties the edit field, so text and cursor are saved first and
    // put back after.
    const QString typed = field.text();
    const int cursor = field.cursorPosition();
    {
        const QSignalBlocker quiet(&combo);
        combo.setCurrentIndex(-1);
    }
    // The field's own signals are not blocked here, but setText raises textChanged and not
    // textEdited, so the handler that called this is not entered again.
    field.setText(typed);
    field.setCursorPosition(cursor);
}

// Letters typed into an upper-case edit become capitals as they arrive.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The capitals go back through the input reference; the answer is always Acceptable, so no
    // typing is refused.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Casts once for the derived adapters. SetText and Text use static_cast without a check, so they
// may be called only with a widget that Handles has accepted; subclasses of Widget pass too.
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
    // Returns true when the caller still has to raise the change notification, false when none is
    // due.
    virtual bool Set(Widget& widget, const QString& text) const = 0;
    virtual QString Get(const Widget& widget) const = 0;
};

class EditAdapter : public AdapterOf<QLineEdit> {
public:
    void Prepare(QWidget& widget, const QWidget&) const override {
        auto& edit = static_cast<QLineEdit&>(widget);
        // digitsOnly wins when both properties are set, since an edit holds one validator. The
        // pattern also accepts an empty field. Each validator is a child of the edit and is
        // deleted with it.
        if (edit.property("digitsOnly").toBool()) {
            edit.setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &edit));
        } else if (edit.property("upperCase").toBool()) {
            edit.setValidator(new UpperCaseValidator(&edit));
        }
        if (edit.property("centred").toBool()) {
            edit.setAlignment(Qt::AlignCenter);
        }
    }
    // The window is the connection's context, so the connection ends with it; the lambda keeps a
    // reference to the dialog, which must live as long. The event filter lets the window see the
    // edit's events before the edit does.
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        QObject::connect(static_cast<QLineEdit*>(&widget), &QLineEdit::textChanged, dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::EditChange, id); });
        widget.installEventFilter(dialog.Window());
    }

protected:
    bool Set(QLineEdit& edit, const QString& text) const override {
        // textChanged fires for program changes too; unblocked, it would notify once here and the
        // true result would ask for a second time.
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
        // clicked comes from the user or click(), not from setChecked, so checking a button in
        // code does not notify.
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

// The multi-line text box (a rich edit on Win32).
class TextBoxAdapter : public AdapterOf<QPlainTextEdit> {
public:
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        QObject::connect(static_cast<QPlainTextEdit*>(&widget), &QPlainTextEdit::textChanged,
                         dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::EditChange, id); });
    }

protected:
    bool Set(QPlainTextEdit& text, const QString& value) const override {
        // Without the blocker, filling the box from code would reach the dialog as an EditChange,
        // as if the user had typed.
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
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        auto* combo = static_cast<QComboBox*>(&widget);
        // activated fires when the user picks an item, even the one already selected, and not when
        // code changes the index.
        QObject::connect(combo, &QComboBox::activated, dialog.Window(),
                         [&dialog, id] { Notify(dialog, Notification::ComboSelChange, id); });
        // Only the user's typing raises the edit notification, not text set by
        // the program; typed text is no item, so no item stays selected.
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, dialog.Window(),
                             [&dialog, id, combo, edit] {
                                 // Deselect comes before Notify so that the dialog's handler
                                 // already finds index -1 along with the typed text.
                                 Deselect(*combo, *edit);
                                 Notify(dialog, Notification::ComboEditChange, id);
                             });
        }
    }

protected:
    bool Set(QComboBox& combo, const QString& text) const override {
        const QSignalBlocker quiet(&combo);
        // Changes the field of an editable combo box and leaves the selected index alone; on a
        // combo box without a field it does nothing.
        combo.setEditText(text);
        return false;
    }
    QString Get(const QComboBox& combo) const override { return combo.currentText(); }
};

class ListAdapter : public AdapterOf<ReportListView> {
public:
    void Wire(QWidget& widget, CDialog& dialog, int id) const override {
        // The list view makes its own connections, as its notifications are not wired here.
        static_cast<ReportListView&>(widget).ConnectTo(dialog, id);
    }

protected:
    // A list has no single text: setting one is ignored and reading gives an empty string.
    bool Set(ReportListView&, const QString&) const override { return false; }
    QString Get(const ReportListView&) const override { return {}; }
};

// The up-down control steps the edit the template names as its buddy.
class SpinAdapter : public AdapterOf<SpinButton> {
public:
    // Finds the buddy by object name among the window's descendants, so the edit must exist and be
    // named before this runs. A missing property and a name not found both pass a null buddy.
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

// Empty defaults for adapters that need no setup or raise no notifications; a label uses both.
void ControlAdapter::Prepare(QWidget&, const QWidget&) const {}
void ControlAdapter::Wire(QWidget&, CDialog&, int) const {}

// Returns a shared adapter that the caller must not delete, or null for a widget of no listed
// class. The adapters hold no state, so one of each serves all dialogs. The first match wins, so
// order matters if a widget class ever fits two adapters.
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
