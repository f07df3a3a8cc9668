#pragma once

#include <string>

// Whether files in `folder` should be leased and kept mapped: it lies on a
// local file system the process can take read leases on (checked on a file
// of its own there). Tests skip where not, and otherwise must see leases work.
bool LeasesExpected(const std::string& folder);
