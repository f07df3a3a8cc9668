#pragma once

#include <string>
#include <string_view>

class CDialog;
class QWidget;

// A control of a dialog, reached through its id (bound by DDX_Control).
class CWnd {
public:
    virtual ~CWnd() = default;

    void Attach(CDialog& owner, int id);
    QWidget* GetWidget() const;

    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetWindowText(std::string_view text);
    void ShowWindow(bool show);
    std::string GetWindowText() const;

protected:
    CDialog* owner_ = nullptr;
    int id_ = 0;
};

class CEdit : public CWnd {
public:
    // Selects the characters from `start` to `end` (-1: to the end).
    void SetSel(int start, int end);
    // Replaces the selection with text as an edit the user could undo; raises EN_CHANGE.
    void ReplaceSel(std::string_view text);
};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};

class CStatic : public CWnd {};

// An up-down control that keeps its buddy edit's text at its position.
class CSpinButtonCtrl : public CWnd {
public:
    void SetBase(int base);
    void SetRange32(int lower, int upper);
    void SetPos(int position);
};

// An extended combo box (drop-down list, or with an editable field). Items
// carry a number of the caller's.
class CComboBoxEx : public CWnd {
public:
    // Inserts before `index` (-1: at the end); returns the item's index, or -1.
    int InsertItem(int index, std::string_view text, long data = 0);
    void ResetContent();
    int GetCount() const;
    std::string GetItemText(int index) const;  // empty outside the items
    long GetItemData(int index) const;         // 0 outside the items
    int GetCurSel() const;                     // -1 when nothing is selected
    void SetCurSel(int index);
};

// A progress bar (QProgressBar in a template).
class CProgressCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper);
    void SetPos(int position);
};

// A multi-line text box in a fixed-pitch font.
class CRichEditCtrl : public CWnd {
public:
    void SetDefaultCharFormat(const char* face, int points, bool bold);
    void SetReadOnly(bool readOnly);
};
