#pragma once

#include <string>
#include <unordered_map>

class QWidget;

// The controls of a dialog by id, found once when its window is made: a
// child whose object name is a registered id name is the control of that id.
class ControlMap {
public:
    // False, with a sentence naming the id, when two controls carry one id.
    bool Build(const QWidget& root, std::string& error);
    // The control with the id, or null.
    QWidget* Find(int id) const;
    const std::unordered_map<int, QWidget*>& All() const { return controls_; }

private:
    std::unordered_map<int, QWidget*> controls_;
};
