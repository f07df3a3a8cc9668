#pragma once

#include <QDialog>

class CDialog;

// The Qt window of a CDialog: Esc, the close box and focus changes become the
// dialog's OnCancel, OnClose and EN_SETFOCUS.
class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog& owner, QWidget* parent);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter presses the focused push button, else the default button, or is
    // OK when the dialog has neither.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDialog& owner_;
};
