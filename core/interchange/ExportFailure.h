#pragma once

#include <string>

// What the Export dialog says when `file` could not be written into
// `folder` for the system's reason `error`: where export files go and how
// the user can send them elsewhere.
std::string ExportFailureText(const std::string& file, const std::string& folder, int error);
