#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The machine a sample's code is for, from its PE header.
enum class CodeMachine { X86, X64, Other };

// Where a program's image lies once loaded: operands that point inside it
// change from build to build.
struct CodeImage {
    CodeMachine machine = CodeMachine::Other;
    std::uint64_t imageBase = 0;
    std::uint64_t imageSize = 0;
};

// Which bytes of a piece of code are operands that change from build to
// build: absolute addresses and immediates inside the image, 32-bit
// displacements, and rel32 branch and call targets. Short (rel8) branches,
// 8-bit displacements and small immediates stay.
struct OperandGeneralization {
    // One flag a byte of the code; set for a byte of such an operand.
    std::vector<bool> wild;
    // How many bytes decoded, from the start; the bytes after the first
    // instruction that does not decode are not looked at.
    std::size_t decoded = 0;
    // The machine is one the decoder knows (x86, x86-64).
    bool supported = false;
};

OperandGeneralization GeneralizeOperands(std::span<const std::uint8_t> code,
                                         const CodeImage& image);
