#pragma once

#include <string>
#include <string_view>

// What YARA's own compiler said of a rules text: its first error and the line
// it stands on, or nothing.
struct YaraCompilerVerdict {
    bool accepted = true;
    int line = 0;
    std::string message;
};

// Compiles `text` with YARA's library, includes refused, and keeps the first
// error. The rules made are thrown away: the compiler is the judge of what
// is YARA, the rules are read by ParseYaraSource.
YaraCompilerVerdict CompileWithYara(std::string_view text);
