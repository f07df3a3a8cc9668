#pragma once

#include <string>

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Writes "ruvo-sig: " and the sentence to standard error; returns `status`.
int Fail(int status, const std::string& sentence);

// Says that `what` ("'out.txt'", "to standard output") could not be written
// and the system's reason for it; returns kExitFailure.
int CannotWrite(const std::string& what, int error);
