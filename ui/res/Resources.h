#pragma once

// Registers the names of res/resource.h with the platform layer, so that
// dialogs find their templates' controls; called once before any dialog.
void RegisterResources();
