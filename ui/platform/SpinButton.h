#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down control: two arrow buttons that step a position within a range
// and write it into the buddy edit (the previous edit in the layout's tab
// order unless one is set), and the arrow keys in the buddy doing the same.
class SpinButton : public QWidget {
    Q_OBJECT

public:
    explicit SpinButton(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void SetBase(int base) { base_ = base; }
    void SetRange(int lower, int upper);
    void SetPosition(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int delta);
    void ShowPosition();

    QLineEdit* buddy_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int base_ = 10;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};
