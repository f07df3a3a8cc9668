/*
 * Lays two signatures side by side by byte position and keeps an editable merge of them. Recalc
 * builds the merge text, SetRows overwrites chosen rows of it, and both end in StoreMergeText,
 * which brings the merge record up to date. CellText draws the table from the two records and the
 * merge text without changing anything. Positions are counted in characters, three to a byte, so
 * the signatures must be in the spaced form for rows to line up.
 */
#include "diff/SignatureDiff.h"

#include <algorithm>
#include <cstdio>

#include "text/SignatureDump.h"

namespace {

char CharAt(std::string_view text, std::size_t position) {
    return position < text.size() ? text[position] : '\0';
}

// The two characters of pair `row`, as the C string they would make.
std::string PairText(std::string_view text, int row) {
    // Row 2 starts at character 6, after two pairs with their spaces.
    const std::size_t at = static_cast<std::size_t>(row) * 3;
    std::string pair{CharAt(text, at), CharAt(text, at + 1)};
    return pair.substr(0, pair.find('\0'));
}

// The characters are compared as they stand, so "4d" and "4D" differ here, although
// CompareSignatures takes them as equal.
bool PairsDiffer(std::string_view a, std::string_view b, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * 3;
    return CharAt(a, at) != CharAt(b, at) || CharAt(a, at + 1) != CharAt(b, at + 1);
}

std::string Glyph(std::string_view text, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * 3;
    const std::string pair{CharAt(text, at), CharAt(text, at + 1)};
    return std::string(1, ShownCharacter(LeadingHexByte(pair)));
}

}  // namespace

SignatureDiff::SignatureDiff(const SignatureRecord& first, const SignatureRecord& second)
    : first_(first), second_(second) {
    Recalc();
}

void SignatureDiff::Recalc() {
    merge_ = SignatureRecord();
    merge_.epOnly = (first_.epOnly == 1 || second_.epOnly == 1) ? 1 : 0;
    rows_ = std::max(first_.byteCount, second_.byteCount);
    const int mergeRows = std::min<int>(rows_, kMaxSignatureBytes);
    // Three rows need 8 characters, as no space follows the last pair. Zero rows are handled apart
    // because 0 * 3 - 1 would wrap round to a huge size.
    mergeText_.assign(mergeRows > 0 ? static_cast<std::size_t>(mergeRows) * 3 - 1 : 0, ' ');
    const std::string_view a = first_.Signature();
    const std::string_view b = second_.Signature();
    for (std::size_t k = 0; k < mergeText_.size(); ++k) {
        // Every third character is a separator and keeps its space. "4D 5A" and "4D 5B" merge to
        // "4D 5?", each digit being decided by itself.
        if (k % 3 != 2) {
            const char ca = CharAt(a, k);
            mergeText_[k] = ca == CharAt(b, k) ? ca : '?';
        }
    }
    StoreMergeText();
}

void SignatureDiff::SetToFirst(const std::vector<int>& rows) {
    SetRows(rows, first_, second_);
}

void SignatureDiff::SetToSecond(const std::vector<int>& rows) {
    SetRows(rows, second_, first_);
}

void SignatureDiff::SetRows(const std::vector<int>& rows, const SignatureRecord& from,
                            const SignatureRecord& other) {
    for (int row : rows) {
        if (row < 0 || row >= from.byteCount) {
            continue;
        }
        // Where both records agree, the merge has held the shared pair since Recalc, so there is
        // nothing to take.
        if (row < other.byteCount && !PairsDiffer(from.Signature(), other.Signature(), row)) {
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(row) * 3;
        // The merge stops at kMaxSignatureBytes rows even when a record is longer, so such a row
        // has no place in it.
        if (at + 1 >= mergeText_.size()) {
            continue;
        }
        mergeText_[at] = CharAt(from.Signature(), at);
        mergeText_[at + 1] = CharAt(from.Signature(), at + 1);
    }
    StoreMergeText();
}

void SignatureDiff::StoreMergeText() {
    merge_.SetSignature(mergeText_);
    // The reverse of the size in Recalc: 8 characters give (8 + 1) / 3 = 3 bytes, and an empty
    // text gives 0. Rows holding NULs are counted too.
    merge_.byteCount = static_cast<std::uint16_t>((mergeText_.size() + 1) / 3);
}

std::string SignatureDiff::CellText(int row, int column) const {
    if (row < 0 || row >= rows_) {
        return "";
    }
    char text[16] = "";
    if (column < 0 || column >= static_cast<int>(kDiffColumnNames.size())) {
        return "";
    }
    switch (static_cast<DiffColumn>(column)) {
        case DiffColumn::Dec:
            // Rows are shown from 1, so row 0 reads "    1" here and "0001" in the Hex column.
            std::snprintf(text, sizeof text, "%5d", row + 1);
            return text;
        case DiffColumn::Hex:
            std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(row + 1));
            return text;
        case DiffColumn::First:
            return row < first_.byteCount ? PairText(first_.Signature(), row) : "";
        case DiffColumn::Second:
            return row < second_.byteCount ? PairText(second_.Signature(), row) : "";
        case DiffColumn::Differs: {
            // A row that one record lacks is marked without comparing characters.
            const bool beyondShorter = row >= std::min(first_.byteCount, second_.byteCount);
            return beyondShorter || PairsDiffer(first_.Signature(), second_.Signature(), row) ? "*"
                                                                                              : "";
        }
        case DiffColumn::Ascii1:
            return row < first_.byteCount ? Glyph(first_.Signature(), row) : "";
        case DiffColumn::Ascii2:
            return row < second_.byteCount ? Glyph(second_.Signature(), row) : "";
        case DiffColumn::Merge:
            // Read from the merge text, not the merge record, whose signature ends at the first
            // NUL; rows chosen beyond that would not show.
            return row < merge_.byteCount ? PairText(mergeText_, row) : "";
        case DiffColumn::Ascii3:
            return row < merge_.byteCount ? Glyph(mergeText_, row) : "";
    }
    return "";
}
