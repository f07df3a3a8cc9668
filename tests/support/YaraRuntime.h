#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

struct YR_RULES;

// Rules compiled by the real YARA library, for checking what the exporter
// writes: its messages, each rule's meta, and which rules match some bytes.
class CompiledYara {
public:
    struct Rule {
        std::string identifier;
        // Meta values as text: strings as they are, numbers in decimal,
        // booleans as "true" or "false".
        std::map<std::string, std::string> meta;
    };

    explicit CompiledYara(const std::string& source);
    CompiledYara(const CompiledYara&) = delete;
    CompiledYara& operator=(const CompiledYara&) = delete;
    ~CompiledYara();

    int Errors() const { return errors_; }
    // Errors and warnings, one line each.
    const std::vector<std::string>& Messages() const { return messages_; }
    std::vector<Rule> Rules() const;
    // The identifiers of the rules that match the bytes, in rule order.
    std::vector<std::string> Matching(std::span<const std::uint8_t> bytes) const;

private:
    int errors_ = 0;
    std::vector<std::string> messages_;
    YR_RULES* rules_ = nullptr;
};
