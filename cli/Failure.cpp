/*
 * Prints a failure as one prefixed line on standard error and returns the status, so a caller can
 * report and leave in one return statement.
 */
#include "cli/Failure.h"

#include <cstring>
#include <iostream>

int Fail(int status, const std::string& sentence) {
    std::cerr << "ruvo-sig: " << sentence << std::endl;
    return status;
}

int CannotWrite(const std::string& what, int error) {
    return Fail(kExitFailure, "cannot write " + what + ": " + std::strerror(error));
}
