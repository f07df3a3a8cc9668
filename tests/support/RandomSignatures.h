#pragma once

#include <random>
#include <string>
#include <vector>

// Signature texts and files made at random so that matches are common:
// bytes come from a small alphabet, and files carry copies of signatures.

// One to `maxGroups` groups: fixed bytes, "??", and nibble wildcards, at
// times with leading or trailing "??" runs and at times with no fixed byte.
std::string RandomSignatureText(std::mt19937& random, int maxGroups = 10);

// Bytes that a valid signature text matches, its wildcards filled at random.
std::string BytesMatching(const std::string& signature, std::mt19937& random);

// `size` bytes of the small alphabet with copies of some of the signatures
// placed at random offsets, the last one at times cut by the file's end.
std::string RandomFileWith(const std::vector<std::string>& signatures, std::size_t size,
                           std::mt19937& random);
