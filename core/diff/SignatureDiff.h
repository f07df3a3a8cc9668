#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/SignatureRecord.h"

// The nine columns of the diff table, in order, and their headers.
enum class DiffColumn { Dec, Hex, First, Second, Differs, Ascii1, Ascii2, Merge, Ascii3 };
inline constexpr std::array<const char*, 9> kDiffColumnNames = {
    "Dec", "Hex", "First", "Second", "*", "ASCII 1", "ASCII 2", "Merge", "ASCII 3",
};

// Two records compared byte position by byte position, and their merge. The
// texts are addressed by position only (byte i at characters 3i and 3i+1); a
// character past the end of a text counts as NUL.
class SignatureDiff {
public:
    SignatureDiff() = default;
    SignatureDiff(const SignatureRecord& first, const SignatureRecord& second);

    const SignatureRecord& First() const { return first_; }
    const SignatureRecord& Second() const { return second_; }
    const SignatureRecord& Merge() const { return merge_; }
    SignatureRecord& Merge() { return merge_; }
    std::uint16_t RowCount() const { return rows_; }

    // Rebuilds the merge from both records (a character kept where they
    // agree, "?" where they differ) and discards every choice made since.
    void Recalc();
    // Takes the given rows (ascending) of the merge from First or Second,
    // wherever that record has the row and differs from the other there.
    void SetToFirst(const std::vector<int>& rows);
    void SetToSecond(const std::vector<int>& rows);

    // The text of a cell of the diff table; empty outside the nine columns and
    // the RowCount() rows.
    std::string CellText(int row, int column) const;

private:
    void SetRows(const std::vector<int>& rows, const SignatureRecord& from,
                 const SignatureRecord& other);
    void StoreMergeText();

    SignatureRecord first_;
    SignatureRecord second_;
    SignatureRecord merge_;
    // The merge's characters, NULs included where both texts were absent; the
    // merge record's signature is this text up to its first NUL.
    std::string mergeText_;
    std::uint16_t rows_ = 0;
};
