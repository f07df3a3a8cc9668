/*
 * Formats one record as a block of CRLF lines ended by an empty one, appended to the caller's
 * string.
 */
#include "store/DatabaseFormat.h"

#include <cstring>
#include <string_view>

namespace {

// Returns the place just past the text, so calls can be nested, the innermost written first.
// Nothing is checked: the room must be there already.
char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

void AppendRecordBlock(std::string& out, const SignatureRecord& record) {
    constexpr std::string_view kSignature = "\r\nsignature = ";
    constexpr std::string_view kCommentStart = "#comment: ";
    const std::string_view epOnly =
        record.epOnly ? "\r\nep_only = true\r\n" : "\r\nep_only = false\r\n";
    const std::string_view title = record.Title();
    const std::string_view signature = record.Signature();
    const std::string_view comment = record.Comment();
    // The 2 is the line break: a comment "abc" takes 10 + 3 + 2 = 15 bytes.
    const std::size_t commentLine = comment.empty() ? 0 : kCommentStart.size() + comment.size() + 2;
    // Sized once and filled in place: a save formats every record through here.
    const std::size_t at = out.size();
    // This sum must match the Put calls below part for part: too small and they write past the
    // end, too large and zero bytes stay in the text.
    out.resize(at + title.size() + kSignature.size() + signature.size() + epOnly.size() +
               commentLine + 2);
    char* end = Put(Put(Put(Put(out.data() + at, title), kSignature), signature), epOnly);
    if (!comment.empty()) {
        end = Put(Put(Put(end, kCommentStart), comment), "\r\n");
    }
    Put(end, "\r\n");
}
