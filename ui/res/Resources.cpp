/*
 * Turns the resource id list into a static name table, which stays valid for the lookups that view
 * it after registration.
 */
#include "res/Resources.h"

#include "platform/ResourceNames.h"
#include "platform/Win32Constants.h"
#include "res/resource.h"

namespace {

#define RUVO_RESOURCE_NAME(name, value) {#name, value},
// X(IDC_GO, 1073) becomes {"IDC_GO", 1073}; IDOK and IDCANCEL are added by hand because the list
// lacks them.
constexpr ResourceName kResourceNames[] = {
    {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, RUVO_RESOURCE_IDS(RUVO_RESOURCE_NAME)};
#undef RUVO_RESOURCE_NAME

}  // namespace

void RegisterResources() {
    RegisterResourceNames(kResourceNames);
}
