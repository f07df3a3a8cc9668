/*
 * Compiles rule text with the YARA library and exposes the result for tests to inspect. The
 * constructor does all the compiling and leaves either usable rules or a non-zero error count with
 * a null rule pointer; the query methods then return empty lists for the null pointer. Two
 * callbacks carry the library's messages and matches back into vectors passed as user data.
 */
#include "support/YaraRuntime.h"

#include <yara.h>

#include <algorithm>
#include <mutex>

namespace {

// The library is set up once for the process and never torn down.
void InitializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { yr_initialize(); });
}

// YARA calls this during compilation; userData is the messages_ vector of the object being built.
void CollectMessage(int level, const char* file, int line, const YR_RULE*, const char* message,
                    void* userData) {
    auto* messages = static_cast<std::vector<std::string>*>(userData);
    messages->push_back(std::string(level == YARA_ERROR_LEVEL_ERROR ? "error" : "warning") +
                        " at " + (file != nullptr ? file : "") + ":" + std::to_string(line) + ": " +
                        message);
}

// The library also reports rules that did not match and the end of the scan; those are ignored,
// and the scan continues so that later matches are collected too.
int CollectMatch(YR_SCAN_CONTEXT*, int message, void* data, void* userData) {
    if (message == CALLBACK_MSG_RULE_MATCHING) {
        static_cast<std::vector<std::string>*>(userData)->push_back(
            static_cast<YR_RULE*>(data)->identifier);
    }
    return CALLBACK_CONTINUE;
}

}  // namespace

CompiledYara::CompiledYara(const std::string& source) {
    InitializeOnce();
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS) {
        errors_ = 1;
        messages_.push_back("error: no compiler");
        return;
    }
    yr_compiler_set_callback(compiler, CollectMessage, &messages_);
    // The return value is the number of errors; warnings reach only the callback, so messages_ can
    // be filled while errors_ is 0.
    errors_ = yr_compiler_add_string(compiler, source.c_str(), nullptr);
    // Rules may be requested only from a compiler that met no errors, hence the order of the two
    // tests.
    if (errors_ == 0 && yr_compiler_get_rules(compiler, &rules_) != ERROR_SUCCESS) {
        errors_ = 1;
        messages_.push_back("error: no rules");
    }
    // The compiled rules do not depend on the compiler, so it is freed on success and failure
    // alike.
    yr_compiler_destroy(compiler);
}

CompiledYara::~CompiledYara() {
    if (rules_ != nullptr) {
        yr_rules_destroy(rules_);
    }
}

std::vector<CompiledYara::Rule> CompiledYara::Rules() const {
    std::vector<Rule> rules;
    if (rules_ == nullptr) {
        return rules;
    }
    const YR_RULE* rule = nullptr;
    yr_rules_foreach(rules_, rule) {
        Rule found{rule->identifier, {}};
        const YR_META* meta = nullptr;
        yr_rule_metas_foreach(rule, meta) {
            std::string value;
            if (meta->type == META_TYPE_STRING) {
                value = meta->string;
            } else if (meta->type == META_TYPE_BOOLEAN) {
                value = meta->integer != 0 ? "true" : "false";
            } else {
                value = std::to_string(meta->integer);
            }
            found.meta[meta->identifier] = value;
        }
        rules.push_back(std::move(found));
    }
    return rules;
}

std::vector<std::string> CompiledYara::Matching(std::span<const std::uint8_t> bytes) const {
    std::vector<std::string> matching;
    if (rules_ != nullptr) {
        // The final 0 means no time limit.
        yr_rules_scan_mem(rules_, bytes.data(), bytes.size(), SCAN_FLAGS_NO_TRYCATCH, CollectMatch,
                          &matching, 0);
    }
    return matching;
}
