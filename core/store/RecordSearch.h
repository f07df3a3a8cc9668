#pragma once

#include <string_view>

#include "store/SignatureStore.h"

// The searches of the Find box. Each gives the index of the first record, in
// the store's order, that matches, or -1; `pattern` is already upper case.

// The pattern anywhere in the first 260 characters of the title, letters compared upper-cased.
int FindTitleContaining(const SignatureStore& store, std::string_view pattern);
// The signature text begins with the pattern.
int FindSignatureStartingWith(const SignatureStore& store, std::string_view pattern);
// The pattern anywhere in the signature text.
int FindSignatureContaining(const SignatureStore& store, std::string_view pattern);
