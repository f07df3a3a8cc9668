#include "cli/Output.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "cli/Failure.h"
#include "store/DatabaseWriter.h"
#include "text/TerminalText.h"

int PrintOutput(const std::string& text) {
    // A terminal shows the bytes a name holds, whatever they are; a file or a pipe gets them as
    // they are.
    const std::string shown = ::isatty(STDOUT_FILENO) != 0 ? EscapedForTerminal(text) : text;
    errno = 0;
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size() &&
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
    // A terminal is shown the text escaped, which needs it whole; anything else gets the
    // records as they are formatted, with no copy of the database in memory.
    if (::isatty(STDOUT_FILENO) != 0) {
        return PrintOutput(FormatDatabase(store));
    }
    errno = 0;
    if (std::fflush(stdout) != 0 || !WriteDatabaseTo(STDOUT_FILENO, store)) {
        return CannotWrite("to standard output", errno != 0 ? errno : EIO);
    }
    return 0;
}
