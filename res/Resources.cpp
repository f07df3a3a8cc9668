/*
 * Builds a table of name and id pairs from RUVO_RESOURCE_IDS and hands it to
 * RegisterResourceNames.
 */
#include "res/Resources.h"

#include "platform/ResourceNames.h"
#include "res/resource.h"

namespace {

#define RUVO_RESOURCE_NAME(name, value) {#name, value},
constexpr ResourceName kResourceNames[] = {RUVO_RESOURCE_IDS(RUVO_RESOURCE_NAME)};
#undef RUVO_RESOURCE_NAME

}  // namespace

void RegisterResources() {
    RegisterResourceNames(kResourceNames);
}
