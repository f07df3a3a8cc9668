#pragma once

#include <span>
#include <string_view>

// A control's object name in a template and the id it stands for.
struct ResourceName {
    const char* name;
    int id;
};

// Makes the templates' names known to the layer (the table lives with the
// templates and is registered once at start).
void RegisterResourceNames(std::span<const ResourceName> names);

// The id a name stands for, or 0.
int ResourceIdOf(std::string_view name);
