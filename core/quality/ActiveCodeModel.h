#pragma once

#include <string>

#include "quality/CodeModel.h"

// The environment variable that names a code model file to price
// signatures by in place of the built-in one (as scripts/train-code-model
// writes it).
inline constexpr const char* kCodeModelVariable = "RUVO_CODE_MODEL";

// The model lint, Make's Shortest and the Check window price signatures by.
const CodeModel& ActiveCodeModel();

// Called once at start, before any thread: takes the file RUVO_CODE_MODEL
// names, if any. When it cannot be read or is no model, the built-in one
// stays, and the message (naming the file and why) is returned; else an
// empty text.
std::string LoadCodeModel();
