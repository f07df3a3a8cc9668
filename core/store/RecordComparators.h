#pragma once

// Sort callbacks for the record store, qsort convention: each argument points
// at a slot holding a SignatureRecord pointer. All ascending, no secondary key.

int CompareByNumber(const void* first, const void* second);
int CompareByEpOnly(const void* first, const void* second);
int CompareBySize(const void* first, const void* second);
int CompareByTitle(const void* first, const void* second);
int CompareBySignature(const void* first, const void* second);
