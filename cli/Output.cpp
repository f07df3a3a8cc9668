#include "cli/Output.h"

#include <unistd.h>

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

Progress::Progress(std::string what)
    : what_(std::move(what)), shown_(::isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
    if (shown_ && count_ > 0) {
        std::fprintf(stderr, "\r\033[K");
    }
}

void Progress::Step(const std::string& item) {
    ++count_;
    if (shown_) {
        std::fprintf(stderr, "\r\033[K%s: %ld %s", what_.c_str(), count_,
                     item.substr(0, 60).c_str());
        std::fflush(stderr);
    }
}
