#include "store/RecordComparators.h"

#include "store/SignatureRecord.h"
#include "text/AnsiText.h"

namespace {

// The slot must hold a non-null record, as both pointers are followed unchecked.
const SignatureRecord& RecordAt(const void* slot) {
    return **static_cast<const SignatureRecord* const*>(slot);
}

}  // namespace

int CompareByNumber(const void* first, const void* second) {
    // Three-way rather than a subtraction, which would overflow for far-apart numbers.
    const auto a = RecordAt(first).number;
    const auto b = RecordAt(second).number;
    return (a > b) - (a < b);
}

int CompareByEpOnly(const void* first, const void* second) {
    return int{RecordAt(first).epOnly} - int{RecordAt(second).epOnly};
}

int CompareBySize(const void* first, const void* second) {
    // The braces refuse a narrowing conversion at compile time.
    return int{RecordAt(first).byteCount} - int{RecordAt(second).byteCount};
}

int CompareByTitle(const void* first, const void* second) {
    return AnsiCompareNoCase(RecordAt(first).Title(), RecordAt(second).Title());
}

int CompareBySignature(const void* first, const void* second) {
    return AnsiCompareNoCase(RecordAt(first).Signature(), RecordAt(second).Signature());
}
