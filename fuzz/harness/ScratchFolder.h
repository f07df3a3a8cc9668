#pragma once

#include <string>

// A private folder under the system's temporary folder, made on first use and
// removed with everything in it when the process ends normally.
const std::string& ScratchFolder();
