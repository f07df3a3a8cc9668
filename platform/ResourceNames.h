#pragma once

#include <vector>

// The names an id has in res/resource.h.
std::vector<const char*> ResourceNamesOf(int id);

// The id a name stands for, or 0.
int ResourceIdOf(const char* name);
