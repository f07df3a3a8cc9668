#pragma once

#include <string>

#include "authoring/SampleFolderRun.h"

// Where a Make starts when it does not start at the entry point, and how its
// length box is read.
enum class StartMode { Va = 1, Offset = 2 };
enum class LengthRadix { Hex = 1, Dec = 2 };

// What the Make inputs hold, as typed.
struct MakeInputs {
    std::string folder;
    std::string start;
    std::string length;
    bool entryPoint = true;
    bool autoLength = true;
    StartMode startMode = StartMode::Va;
    LengthRadix lengthRadix = LengthRadix::Hex;
    bool generalize = false;
};

enum class MakeInputProblem { None, EmptyLength, EmptyPath };

// The run the inputs ask for, the length checked before the folder; numbers
// are read as strtol reads them (hexadecimal start, length in its radix).
MakeInputProblem ReadMakeInputs(const MakeInputs& inputs, SampleRunRequest& request);
