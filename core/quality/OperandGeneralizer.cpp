#include "quality/OperandGeneralizer.h"

#include <Zydis/Zydis.h>

#include <algorithm>

namespace {

constexpr std::uint8_t kWideOperandBits = 32;

bool InsideImage(std::uint64_t value, const CodeImage& image) {
    return value >= image.imageBase && value - image.imageBase < image.imageSize;
}

void MarkWild(OperandGeneralization& result, std::size_t from, std::size_t bytes) {
    const std::size_t end = std::min(from + bytes, result.wild.size());
    std::fill(result.wild.begin() + static_cast<std::ptrdiff_t>(std::min(from, end)),
              result.wild.begin() + static_cast<std::ptrdiff_t>(end), true);
}

// The operand bytes of one decoded instruction at `at` that change from build to build.
void MarkInstruction(const ZydisDecodedInstruction& instruction, std::size_t at,
                     const CodeImage& image, OperandGeneralization& result) {
    const auto& raw = instruction.raw;
    if (raw.disp.size >= kWideOperandBits) {
        MarkWild(result, at + raw.disp.offset, raw.disp.size / 8);
    }
    for (const auto& imm : raw.imm) {
        if (imm.size == 0) {
            continue;
        }
        const bool branchTarget = imm.is_relative && imm.size >= kWideOperandBits;
        const bool address =
            !imm.is_relative && imm.size >= kWideOperandBits && InsideImage(imm.value.u, image);
        if (branchTarget || address) {
            MarkWild(result, at + imm.offset, imm.size / 8);
        }
    }
}

// The length of a padding instruction at `at` that holds no operand bytes:
// int3 (CC), nop (90), or add [eax], al (00 00) in both modes; 0 for any other.
std::size_t PaddingAt(std::span<const std::uint8_t> code, std::size_t at) {
    const std::uint8_t byte = code[at];
    if (byte == 0xCC || byte == 0x90) {
        return 1;
    }
    return byte == 0x00 && at + 1 < code.size() && code[at + 1] == 0x00 ? 2 : 0;
}

}  // namespace

OperandGeneralization GeneralizeOperands(std::span<const std::uint8_t> code,
                                         const CodeImage& image) {
    OperandGeneralization result;
    result.wild.assign(code.size(), false);
    if (image.machine == CodeMachine::Other) {
        return result;
    }
    ZydisDecoder decoder;
    const bool wide = image.machine == CodeMachine::X64;
    if (ZYAN_FAILED(ZydisDecoderInit(
            &decoder, wide ? ZYDIS_MACHINE_MODE_LONG_64 : ZYDIS_MACHINE_MODE_LEGACY_32,
            wide ? ZYDIS_STACK_WIDTH_64 : ZYDIS_STACK_WIDTH_32)) ||
        // The raw operand fields are all it needs; the rest of decoding is time.
        ZYAN_FAILED(ZydisDecoderEnableMode(&decoder, ZYDIS_DECODER_MODE_MINIMAL, ZYAN_TRUE))) {
        return result;
    }
    result.supported = true;
    std::size_t at = 0;
    while (at < code.size()) {
        // Padding (int3, nop, zeros) is common after the code a sample takes
        // and has no operand to generalise: stepped over without the decoder.
        if (const std::size_t padding = PaddingAt(code, at); padding > 0) {
            at += padding;
            continue;
        }
        ZydisDecodedInstruction instruction;
        if (ZYAN_FAILED(ZydisDecoderDecodeInstruction(&decoder, nullptr, code.data() + at,
                                                      code.size() - at, &instruction))) {
            break;
        }
        MarkInstruction(instruction, at, image, result);
        at += instruction.length;
    }
    result.decoded = at;
    return result;
}
