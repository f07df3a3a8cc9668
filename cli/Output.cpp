#include "cli/Output.h"

#include <cerrno>
#include <cstdio>

#include "cli/Failure.h"
#include "store/DatabaseWriter.h"

int PrintOutput(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    return CannotWrite("to standard output", errno != 0 ? errno : EIO);
}

int WriteDatabaseOutput(const SignatureStore& store, const std::string& outPath) {
    if (!outPath.empty()) {
        if (!SaveDatabase(outPath, store)) {
            const int error = errno;
            return CannotWrite("'" + outPath + "'", error);
        }
        return 0;
    }
    return PrintOutput(FormatDatabase(store));
}
