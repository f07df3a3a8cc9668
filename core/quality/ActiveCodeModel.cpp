/*
 * Keeps the code model in use for the whole process: the one LoadCodeModel read from the file an
 * environment variable names, or else the built-in one. LoadCodeModel returns an empty text on
 * success or when the variable is unset or empty, and a message when the file is refused.
 */
#include "quality/ActiveCodeModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "files/FileMapping.h"

extern const unsigned char kBuiltInCodeModel[];
extern const std::size_t kBuiltInCodeModel_size;

namespace {

// A static inside a function is built at its first use, so the order in which source files are
// initialised does not matter.
std::optional<CodeModel>& ChosenModel() {
    static std::optional<CodeModel> chosen;
    return chosen;
}

// Parsed once, on the first call, and kept until the process ends.
const CodeModel& BuiltInModel() {
    static const CodeModel model = [] {
        std::string error;
        std::optional<CodeModel> parsed =
            CodeModel::Parse(std::span(kBuiltInCodeModel, kBuiltInCodeModel_size), error);
        // The build embeds a model the tests read; an empty one prices by
        // its escapes alone (uniform bytes) should it ever be missing.
        return parsed ? std::move(*parsed) : CodeModel(CodeModel::Table{}, CodeModel::Table{});
    }();
    return model;
}

}  // namespace

const CodeModel& ActiveCodeModel() {
    const std::optional<CodeModel>& chosen = ChosenModel();
    return chosen ? *chosen : BuiltInModel();
}

std::string LoadCodeModel() {
    const char* path = std::getenv(kCodeModelVariable);
    if (path == nullptr || *path == '\0') {
        return {};
    }
    const std::string refused = std::string("the code model ") + path + " (" + kCodeModelVariable +
                                ") is refused, so the built-in one is used: ";
    FileMapping file;
    const FileMapping::Outcome outcome = file.Open(path);
    if (outcome != FileMapping::Outcome::Mapped) {
        return refused + (outcome == FileMapping::Outcome::NotRegular
                              ? "it is not a file"
                              : std::strerror(file.Error()));
    }
    // Copied first: the parse allocates, which a read cut short must not leave half done.
    std::vector<std::uint8_t> bytes(file.Bytes().size());
    if (!FileMapping::Read(
            [&] { std::copy(file.Bytes().begin(), file.Bytes().end(), bytes.begin()); })) {
        return refused + std::strerror(EIO);
    }
    std::string error;
    std::optional<CodeModel> parsed = CodeModel::Parse(bytes, error);
    if (!parsed) {
        return refused + error;
    }
    // Reached only after a full parse, so a refused file leaves the earlier choice in place. No
    // lock guards this, so it must not run while another thread uses the model.
    ChosenModel() = std::move(*parsed);
    return {};
}
