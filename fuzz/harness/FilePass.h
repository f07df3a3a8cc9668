#pragma once

#include <string_view>

// Whether an input also takes its target's pass through real files, which
// costs many times the pass in memory: about one input in 64, chosen by a
// hash of its bytes, so that a replayed finding takes the pass it failed in.
bool TakesFilePass(std::string_view input);
