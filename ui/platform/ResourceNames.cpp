/*
 * Looks names up by a linear scan of a table it only views, so the registered array must outlive
 * every lookup.
 */
#include "platform/ResourceNames.h"

namespace {

std::span<const ResourceName>& Registered() {
    static std::span<const ResourceName> names;
    return names;
}

}  // namespace

void RegisterResourceNames(std::span<const ResourceName> names) {
    // A second registration replaces the first table; nothing is merged.
    Registered() = names;
}

int ResourceIdOf(std::string_view name) {
    for (const ResourceName& entry : Registered()) {
        if (name == entry.name) {
            return entry.id;
        }
    }
    return 0;
}
