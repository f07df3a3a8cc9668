#pragma once

#include <QString>

class CDialog;
class QWidget;

// What the layer does with one kind of control: the template properties it
// applies, the notifications it raises through the dialog's message map and
// how its text is set and read. Template properties (dynamic properties in a
// .ui file) are listed in res/README.md.
class ControlAdapter {
public:
    virtual ~ControlAdapter() = default;

    virtual bool Handles(const QWidget& widget) const = 0;
    // Applies the template's properties once the window is made.
    virtual void Prepare(QWidget& widget, const QWidget& window) const;
    // Connects the control's signals to the dialog's notifications.
    virtual void Wire(QWidget& widget, CDialog& dialog, int id) const;
    // Sets the text; true when the control raises its change notification for it.
    virtual bool SetText(QWidget& widget, const QString& text) const = 0;
    virtual QString Text(const QWidget& widget) const = 0;
};

// The adapter of a control's kind, or null for a kind without text or notifications.
const ControlAdapter* AdapterFor(const QWidget& widget);
