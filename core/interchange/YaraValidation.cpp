/*
 * Runs a rules text through libyara and boils its reports down to one verdict. The library is
 * started first, then the compiler is made and given its callbacks, and only then is the text
 * added, since errors are reported during that call.
 */
#include "interchange/YaraValidation.h"

#include <yara.h>

#include <memory>

namespace {

// Warnings arrive here too and are passed over. Once accepted is false, later errors leave the
// verdict alone.
void KeepFirstError(int level, const char* /*file*/, int line, const YR_RULE* /*rule*/,
                    const char* message, void* data) {
    auto* verdict = static_cast<YaraCompilerVerdict*>(data);
    if (level != YARA_ERROR_LEVEL_ERROR || !verdict->accepted) {
        return;
    }
    verdict->accepted = false;
    verdict->line = line;
    verdict->message = message != nullptr ? message : "";
}

// A null result makes the compiler report the include as an error.
const char* RefuseInclude(const char* /*name*/, const char* /*callingFile*/,
                          const char* /*callingNamespace*/, void* /*data*/) {
    return nullptr;
}

// The library's global state, held while a compiler lives.
class YaraLibrary {
public:
    YaraLibrary() : ok_(yr_initialize() == ERROR_SUCCESS) {}
    YaraLibrary(const YaraLibrary&) = delete;
    YaraLibrary& operator=(const YaraLibrary&) = delete;
    ~YaraLibrary() {
        if (ok_) {
            yr_finalize();
        }
    }
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

struct CompilerDestroyer {
    void operator()(YR_COMPILER* compiler) const { yr_compiler_destroy(compiler); }
};

}  // namespace

YaraCompilerVerdict CompileWithYara(std::string_view text) {
    YaraCompilerVerdict verdict;
    // Declared before the compiler's owner, so it is destroyed after it: yr_finalize must come
    // last.
    const YaraLibrary library;
    YR_COMPILER* made = nullptr;
    if (!library.Ok() || yr_compiler_create(&made) != ERROR_SUCCESS) {
        return {false, 0, "YARA's compiler could not be started (not enough memory)"};
    }
    const std::unique_ptr<YR_COMPILER, CompilerDestroyer> compiler(made);
    yr_compiler_set_callback(made, KeepFirstError, &verdict);
    yr_compiler_set_include_callback(made, RefuseInclude, nullptr, nullptr);
    const std::string source(text);
    // The call returns the number of errors; this covers a refusal that the callback did not
    // report.
    if (yr_compiler_add_string(made, source.c_str(), nullptr) != 0 && verdict.accepted) {
        verdict = {false, 0, "YARA's compiler refused the rules"};
    }
    return verdict;
}
