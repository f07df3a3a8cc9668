/*
 * Indexes the descendants of a window by the id their object name resolves to, so that finding a
 * control is a hash lookup and not a walk through the widget tree.
 */
#include "platform/ControlMap.h"

#include <QWidget>

#include "platform/ResourceNames.h"

bool ControlMap::Build(const QWidget& root, std::string& error) {
    controls_.clear();
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const QByteArray name = widget->objectName().toLatin1();
        const int id = ResourceIdOf(std::string_view(name.constData(), name.size()));
        if (id == 0) {
            continue;
        }
        // On a duplicate, emplace keeps the earlier widget, so held names that one.
        const auto [held, added] = controls_.emplace(id, widget);
        if (!added) {
            error = "controls " + held->second->objectName().toStdString() + " and " +
                    name.toStdString() + " share the id " + std::to_string(id);
            controls_.clear();
            return false;
        }
    }
    return true;
}

QWidget* ControlMap::Find(int id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}
