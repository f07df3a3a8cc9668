/*
 * Turns the typed Make inputs into a run request, stopping at the first required text that is
 * empty.
 */
#include "authoring/MakeRequest.h"

#include "text/NumberText.h"

MakeInputProblem ReadMakeInputs(const MakeInputs& inputs, SampleRunRequest& request) {
    request = SampleRunRequest{};
    request.autoLength = inputs.autoLength;
    request.generalize = inputs.generalize;
    if (inputs.autoLength) {
        request.length = SignatureSampler::kAutoLength;
    } else if (inputs.length.empty()) {
        return MakeInputProblem::EmptyLength;
    } else {
        // The radix changes the value: "20" is 32 bytes in Hex and 20 in Dec.
        request.length = ParseLong(inputs.length, inputs.lengthRadix == LengthRadix::Hex ? 16 : 10);
    }
    if (inputs.folder.empty()) {
        return MakeInputProblem::EmptyPath;
    }
    request.folder = inputs.folder;
    const std::int32_t start = ParseLong(inputs.start, 16);
    if (inputs.entryPoint) {
        request.mode = SampleMode::EntryPoint;
    } else if (inputs.startMode == StartMode::Va) {
        request.mode = SampleMode::Va;
    } else {
        request.mode = SampleMode::Offset;
        request.startOffset = start;
    }
    // Parsed separately from the 32-bit start above because a virtual address can need 64 bits;
    // set in every mode, though only Va uses it.
    request.virtualAddress = ParseAddress(inputs.start);
    return MakeInputProblem::None;
}
