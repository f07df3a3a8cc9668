#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pe/SearchPlace.h"
#include "text/BytePattern.h"

// A variable-order byte model of real machine code, trained on the programs
// of real compilers: how surprising each byte of a pattern is given the bytes
// before it. A context the training saw often predicts sharply; a byte it
// never saw after a context escapes, Witten-Bell style, to shorter contexts
// and in the end to 1/256. The entry half also knows how far a context is
// from the entry point, so the first bytes of compilers' start-up code carry
// the few bits they are worth; what it never saw in entry code it escapes
// to the code half, which has seen far more code.
class CodeModel {
public:
    // Contexts of up to this many bytes.
    static constexpr int kMaxOrder = 6;
    // Bits are given up to here and no further: no signature needs more to
    // be strong, and the pricing of long signatures stays cheap.
    static constexpr double kBitsCap = 128;

    // Element i is -log2 of the probability that a real entry point begins
    // with (or a place in real code holds) the first i+1 bytes of the
    // pattern. Figures stop at `upTo` (at most kBitsCap): a caller that only
    // asks whether a pattern reaches some bits need not price all of it.
    std::vector<double> PrefixBits(const BytePattern& pattern, SearchPlace place,
                                   double upTo = kBitsCap) const;
    // The same for the whole pattern.
    double Bits(const BytePattern& pattern, SearchPlace place, double upTo = kBitsCap) const;

    std::string Serialize() const;
    // Nothing, with the reason in `error`, for bytes that are not a whole,
    // consistent model.
    static std::optional<CodeModel> Parse(std::span<const std::uint8_t> bytes, std::string& error);

    // One context's counts: how often each byte followed it.
    struct Context {
        std::uint64_t key = 0;
        std::uint32_t total = 0;     // every byte that followed
        std::uint32_t distinct = 0;  // how many different bytes did
        std::uint32_t kept = 0;      // the sum of its counts in `next`
        // Its bytes and counts in the table's `next`, by byte; rare ones dropped.
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    struct Table {
        int order = 0;                  // the longest context
        std::vector<Context> contexts;  // by key
        std::vector<std::pair<std::uint8_t, std::uint32_t>> next;
    };
    // What the counts' bits are really worth, measured on code the counts
    // never saw: real code repeats whole stretches (shared library code,
    // start-up code), which a model of a few bytes of context cannot see,
    // so strings are likelier than the product of their bytes. Points
    // (counts' bits, real bits), rising, as far as the measure reached;
    // past the last one every bit of the counts is a real one again. No
    // point: the counts' bits as they are.
    struct Curve {
        std::vector<std::pair<double, double>> points;
        double Apply(double raw) const;
    };
    // Builds the lookup of two tables of counts (entry, anywhere) and their
    // curves; the trainer's way in.
    CodeModel(Table entry, Table anywhere, Curve entryCurve, Curve anywhereCurve);
    CodeModel(Table entry, Table anywhere);
    // The same model with other curves.
    CodeModel WithCurves(Curve entryCurve, Curve anywhereCurve) const;
    CodeModel() = default;

    // The check the last four bytes of a model file hold, over the bytes before them.
    static std::uint32_t Checksum(std::span<const std::uint8_t> body);

    // The key of a context: its bytes (the nearest last), how many, and
    // whether it reaches back to the entry point.
    static std::uint64_t Key(std::span<const std::uint8_t> bytes, bool atStart);

private:
    struct Lookup {
        Table table;
        Curve curve;
        // Open addressing over contexts, by key; -1 where empty.
        std::vector<std::int32_t> places;
        // The contexts of no byte and of each one byte (not at the start),
        // which every price asks for, found without a search: their places
        // plus one, 0 where none.
        std::array<std::uint32_t, 257> shortest{};
        const Context* Find(std::uint64_t key) const;
        void Build();
    };
    // `below` is what the shortest context escapes to.
    static double Probability(const Lookup& lookup, std::span<const std::uint8_t> context,
                              bool atStart, std::uint8_t value, std::uint8_t mask, double below);

    Lookup entry_;
    Lookup anywhere_;
};

// Counts contexts over real code and turns them into a model.
class CodeModelTrainer {
public:
    CodeModelTrainer(int entryOrder, int anywhereOrder);
    // The bytes from one program's entry point on.
    void AddEntry(std::span<const std::uint8_t> code);
    // A stretch of one program's code.
    void AddCode(std::span<const std::uint8_t> code);
    // Contexts seen fewer than `minContext` times, and bytes seen fewer than
    // `minNext` times after a context, are left to the shorter contexts
    // (contexts of no byte are always kept).
    struct Pruning {
        std::uint32_t minContext = 1;
        std::uint32_t minNext = 1;
    };
    CodeModel Finish(Pruning entry, Pruning anywhere) const;

private:
    int entryOrder_;
    int anywhereOrder_;
    // Counts by context key with the next byte above it.
    std::unordered_map<std::uint64_t, std::uint32_t> entrySeen_;
    std::unordered_map<std::uint64_t, std::uint32_t> anywhereSeen_;
};
