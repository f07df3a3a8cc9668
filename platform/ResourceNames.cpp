/*
 * Translates between resource ids and names by scanning a table that the preprocessor builds from
 * RUVO_RESOURCE_IDS.
 */
#include "platform/ResourceNames.h"

#include <cstring>

#include "res/resource.h"

namespace {

struct ResourceName {
    const char* name;
    int id;
};

// The # operator turns the identifier into its own spelling, which widget object names must match
// exactly, including case.
#define RUVO_RESOURCE_NAME(name, value) {#name, value},
constexpr ResourceName kResourceNames[] = {RUVO_RESOURCE_IDS(RUVO_RESOURCE_NAME)};
#undef RUVO_RESOURCE_NAME

}  // namespace

std::vector<const char*> ResourceNamesOf(int id) {
    std::vector<const char*> names;
    for (const ResourceName& entry : kResourceNames) {
        if (entry.id == id) {
            names.push_back(entry.name);
        }
    }
    return names;
}

int ResourceIdOf(const char* name) {
    for (const ResourceName& entry : kResourceNames) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.id;
        }
    }
    return 0;
}
