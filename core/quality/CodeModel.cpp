/*
 * Prices a byte pattern in bits: the less likely its bytes are in the code the model was trained
 * on, the more it is worth. CodeModelTrainer counts which byte follows which run of preceding
 * bytes, and Tabulate prunes those counts into tables sorted by context key. A CodeModel holds two
 * tables, one for code at an entry point and one for code anywhere, and builds a lookup over each
 * before it can answer. PrefixBits then walks a pattern, turns mixed probabilities into a running
 * sum of bits and corrects that sum by a curve. Serialize and Parse carry tables and curves
 * through a checksummed byte string. Sorted keys and sorted next bytes are relied on throughout.
 */
#include "quality/CodeModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace {

constexpr char kMagic[] = "RUVO-CODE-MODEL\n";
// Leaves out the literal's closing NUL, which is not part of the file.
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr std::uint8_t kVersion = 1;
// A context key packs its bytes into bits 0 to 47, their number into bits 48 to 50 and the
// at-start mark into bit 51. While training, the byte that followed goes on top from bit 52, so
// one 64-bit number names a context and its next byte, and kContextBits cuts that byte off again.
constexpr int kLengthShift = 48;
constexpr std::uint64_t kAtStartBit = std::uint64_t{1} << 51;
constexpr int kNextShift = 52;
constexpr std::uint64_t kContextBits = (std::uint64_t{1} << kNextShift) - 1;

int KeyLength(std::uint64_t key) {
    // The mask of three bits drops the at-start mark, which lies directly above the length.
    return static_cast<int>((key >> kLengthShift) & 7);
}

// Seven bits a byte, lowest group first, with the high bit set while more follow: 300 becomes AC
// 02.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Reads the serialised model with every read checked against its end.
class ModelReader {
public:
    explicit ModelReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Byte(std::uint8_t& value) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        value = bytes_[at_++];
        return true;
    }
    bool Fixed64(std::uint64_t& value) {
        // Compares what is left rather than adding to `at_`, which stays at or below the size, so
        // the subtraction cannot wrap.
        if (bytes_.size() - at_ < 8) {
            return false;
        }
        value = 0;
        // From the last byte down, so the first byte in the file ends lowest, as WriteTable puts
        // it out.
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
        }
        at_ += 8;
        return true;
    }
    // A count below 2^32, in 7-bit groups.
    bool Varint(std::uint32_t& value) {
        // Five groups carry 35 bits, more than a count may have, so the sum is gathered in 64 bits
        // and checked before it is narrowed. A fifth byte that still announces another one is
        // refused.
        std::uint64_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t byte = 0;
            if (!Byte(byte)) {
                return false;
            }
            result |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                if (result > 0xFFFFFFFFu) {
                    return false;
                }
                value = static_cast<std::uint32_t>(result);
                return true;
            }
        }
        return false;
    }
    bool Float(double& value) {
        if (bytes_.size() - at_ < 4) {
            return false;
        }
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) {
            bits = (bits << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
        }
        at_ += 4;
        // Any bit pattern is let through here, NaN and infinity included; ReadCurve does the range
        // check.
        value = std::bit_cast<float>(bits);
        return true;
    }
    std::size_t At() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Why a table's text is not one, or empty when it is.
std::string ReadTable(ModelReader& reader, bool entry, CodeModel::Table& table) {
    std::uint8_t order = 0;
    std::uint32_t count = 0;
    if (!reader.Byte(order) || !reader.Varint(count)) {
        return "it ends inside a table's head";
    }
    if (order > CodeModel::kMaxOrder) {
        return "a table has contexts of " + std::to_string(order) + " bytes (at most " +
               std::to_string(CodeModel::kMaxOrder) + ")";
    }
    table.order = order;
    // Each context takes at least 12 bytes and each byte after it 2: no
    // more than the file holds is reserved.
    table.contexts.reserve(std::min<std::size_t>(count, reader.Left() / 12));
    table.next.reserve(reader.Left() / 3);
    std::uint64_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        CodeModel::Context context;
        std::uint32_t listed = 0;
        if (!reader.Fixed64(context.key) || !reader.Varint(context.total) ||
            !reader.Varint(context.distinct) || !reader.Varint(listed)) {
            return "it ends inside context " + std::to_string(i);
        }
        const int length = KeyLength(context.key);
        // A key fits when nothing is set above the at-start bit, its length is within the table's
        // order, no byte bits lie beyond that length, and the at-start mark stands only in an
        // entry table. With length 2, for example, the low 48 bits shifted right by 16 must be
        // zero.
        const bool keyFits =
            (context.key & ~kContextBits) == 0 && length <= order &&
            (context.key & ((std::uint64_t{1} << kLengthShift) - 1)) >> (8 * length) == 0 &&
            (entry || (context.key & kAtStartBit) == 0);
        // Keys must rise strictly, which also rules out a context listed twice. Tabulate writes
        // them in this order.
        if (!keyFits || (i > 0 && context.key <= previous)) {
            return "context " + std::to_string(i) + " has a key out of place";
        }
        previous = context.key;
        // A nonzero total and distinct keep the divisor and the escape weight in Probability above
        // zero. Fewer bytes may be listed than were distinct, because pruning drops rare ones but
        // leaves them counted.
        if (context.total == 0 || context.distinct == 0 || context.distinct > 256 ||
            listed > context.distinct) {
            return "context " + std::to_string(i) + " has counts that do not add up";
        }
        // Summed in 64 bits: up to 256 counts of 32 bits each could overflow a narrower sum and
        // slip past the check against the total.
        std::uint64_t kept = 0;
        context.first = static_cast<std::uint32_t>(table.next.size());
        context.count = listed;
        for (std::uint32_t n = 0; n < listed; ++n) {
            std::uint8_t value = 0;
            std::uint32_t seen = 0;
            if (!reader.Byte(value) || !reader.Varint(seen)) {
                return "it ends inside context " + std::to_string(i);
            }
            // Strictly rising byte values are what the binary search in Probability needs.
            if (seen == 0 || (n > 0 && value <= table.next.back().first)) {
                return "context " + std::to_string(i) + " lists its bytes out of order";
            }
            kept += seen;
            table.next.emplace_back(value, seen);
        }
        // Probability subtracts `kept` from `total` as unsigned numbers, so a larger `kept` would
        // wrap to a huge weight. Passing this check also makes the narrowing below lossless.
        if (kept > context.total) {
            return "context " + std::to_string(i) + " has counts that do not add up";
        }
        context.kept = static_cast<std::uint32_t>(kept);
        table.contexts.push_back(std::move(context));
    }
    return {};
}

// A view into the table's shared `next` list, good only as long as that list is neither changed
// nor destroyed.
std::span<const std::pair<std::uint8_t, std::uint32_t>> NextOf(const CodeModel::Table& table,
                                                               const CodeModel::Context& context) {
    return std::span(table.next).subspan(context.first, context.count);
}

// Narrows to a 32-bit float, so a curve read back holds the rounded figures, not the doubles it
// was made from.
void PutFloat(std::string& out, double value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(bits >> (8 * i)));
    }
}

void WriteCurve(std::string& out, const CodeModel::Curve& curve) {
    PutVarint(out, curve.points.size());
    for (const auto& [raw, real] : curve.points) {
        PutFloat(out, raw);
        PutFloat(out, real);
    }
}

// The largest figure a curve may hold: far past any signature's bits.
constexpr double kCurveLimit = 1 << 16;

std::string ReadCurve(ModelReader& reader, CodeModel::Curve& curve) {
    std::uint32_t count = 0;
    // The cap bounds the work and memory a damaged length could ask for.
    if (!reader.Varint(count) || count > 4096) {
        return "a curve has no readable length";
    }
    const auto inRange = [](double value) {
        return std::isfinite(value) && value >= 0 && value <= kCurveLimit;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        double raw = 0;
        double real = 0;
        if (!reader.Float(raw) || !reader.Float(real)) {
            return "it ends inside a curve";
        }
        // Raw figures must rise strictly so that Curve::Apply has a span to divide by; real ones
        // may stay level but not fall. The first point has no predecessor and may stand at raw 0.
        if (!inRange(raw) || !inRange(real) ||
            (i > 0 && (raw <= curve.points.back().first || real < curve.points.back().second))) {
            return "a curve does not rise";
        }
        curve.points.emplace_back(raw, real);
    }
    return {};
}

// Puts the fields in the order ReadTable takes them. A context's `first` and `kept` are left out,
// since the reader works both out again from the listed bytes.
void WriteTable(std::string& out, const CodeModel::Table& table) {
    out.push_back(static_cast<char>(table.order));
    PutVarint(out, table.contexts.size());
    for (const CodeModel::Context& context : table.contexts) {
        for (int i = 0; i < 8; ++i) {
            out.push_back(static_cast<char>(context.key >> (8 * i)));
        }
        PutVarint(out, context.total);
        PutVarint(out, context.distinct);
        PutVarint(out, context.count);
        for (const auto& [value, seen] : NextOf(table, context)) {
            out.push_back(static_cast<char>(value));
            PutVarint(out, seen);
        }
    }
}

// The contexts of a place, longest first: at an entry point, the one that
// reaches back to the entry point itself where `known` does and is no
// longer than `order`; then every context of up to `order` of the `known`
// bytes before the place.
template <typename Visit>
void ForEachContext(std::span<const std::uint8_t> known, bool fromStart, int order, Visit visit) {
    if (fromStart && known.size() <= static_cast<std::size_t>(order)) {
        visit(CodeModel::Key(known, true));
    }
    const std::size_t longest = std::min(known.size(), static_cast<std::size_t>(order));
    // Counts down through 0 with an unsigned length: for a longest of 2 it visits 2, 1 and 0, the
    // last being the context of no bytes.
    for (std::size_t length = longest + 1; length-- > 0;) {
        visit(CodeModel::Key(known.subspan(known.size() - length), false));
    }
}

CodeModel::Table Tabulate(const std::unordered_map<std::uint64_t, std::uint32_t>& seen, int order,
                          CodeModelTrainer::Pruning pruning) {
    struct Counted {
        CodeModel::Context context;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> next;
    };
    // An ordered map, because the counts arrive in hash order and the table's contexts must come
    // out by rising key.
    std::map<std::uint64_t, Counted> contexts;
    for (const auto& [pair, count] : seen) {
        Counted& counted = contexts[pair & kContextBits];
        counted.context.key = pair & kContextBits;
        // Total and distinct take in rare bytes too; only the list and `kept` leave them out. With
        // minNext 2 and followers seen 5, 3 and 1 times, total is 9, distinct 3 and kept 8, and
        // the missing 1 becomes weight for the shorter context.
        counted.context.total += count;
        ++counted.context.distinct;
        if (count >= pruning.minNext) {
            counted.next.emplace_back(static_cast<std::uint8_t>(pair >> kNextShift), count);
            counted.context.kept += count;
        }
    }
    CodeModel::Table table;
    table.order = order;
    for (auto& [key, counted] : contexts) {
        // Contexts of no bytes, at the start or not, are exempt from minContext, since they are
        // the base the longer ones are mixed onto. One with no follower left in its list is
        // dropped all the same.
        const bool empty = KeyLength(key) == 0;
        if (counted.next.empty() || (!empty && counted.context.total < pruning.minContext)) {
            continue;
        }
        // Each byte occurs once in a context, so sorting the pairs sorts them by byte value.
        std::sort(counted.next.begin(), counted.next.end());
        counted.context.first = static_cast<std::uint32_t>(table.next.size());
        counted.context.count = static_cast<std::uint32_t>(counted.next.size());
        table.next.insert(table.next.end(), counted.next.begin(), counted.next.end());
        table.contexts.push_back(counted.context);
    }
    return table;
}

}  // namespace

std::uint32_t CodeModel::Checksum(std::span<const std::uint8_t> body) {
    // FNV-1a.
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t byte : body) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

// The byte nearest the place ends up lowest, so a shorter context's bytes are the low bits of a
// longer one's, which Probability uses to cut suffixes. The bytes 55 8B give 0x000200000000558B,
// or 0x000A00000000558B at the start. More than six bytes would run into the length bits.
std::uint64_t CodeModel::Key(std::span<const std::uint8_t> bytes, bool atStart) {
    std::uint64_t key = 0;
    for (const std::uint8_t byte : bytes) {
        key = (key << 8) | byte;
    }
    return key | (std::uint64_t{bytes.size()} << kLengthShift) | (atStart ? kAtStartBit : 0);
}

CodeModel::CodeModel(Table entry, Table anywhere, Curve entryCurve, Curve anywhereCurve) {
    entry_.table = std::move(entry);
    anywhere_.table = std::move(anywhere);
    entry_.curve = std::move(entryCurve);
    anywhere_.curve = std::move(anywhereCurve);
    // Build records indexes into the table's contexts, so it has to run after the tables are in
    // place.
    entry_.Build();
    anywhere_.Build();
}

CodeModel::CodeModel(Table entry, Table anywhere)
    : CodeModel(std::move(entry), std::move(anywhere), Curve{}, Curve{}) {}

// Copies both tables and builds their lookups anew; this model keeps its own curves.
CodeModel CodeModel::WithCurves(Curve entryCurve, Curve anywhereCurve) const {
    return CodeModel(entry_.table, anywhere_.table, std::move(entryCurve),
                     std::move(anywhereCurve));
}

// Joins the points by straight lines starting from (0, 0) and goes on past the last one with slope
// 1. With points (10, 8) and (20, 12), raw 15 gives 8 + 5/10 * 4 = 10 and raw 25 gives 12 + 5 =
// 17. Without points the raw figure stands.
double CodeModel::Curve::Apply(double raw) const {
    if (points.empty()) {
        return raw;
    }
    std::pair<double, double> before{0, 0};
    for (const auto& point : points) {
        if (raw <= point.first) {
            const double span = point.first - before.first;
            // A first point at raw 0 has no span before it; its own figure is taken instead of
            // dividing by zero.
            return span <= 0 ? point.second
                             : before.second +
                                   (raw - before.first) / span * (point.second - before.second);
        }
        before = point;
    }
    return before.second + (raw - before.first);
}

namespace {

// The first place of a key in a table of `size` (a power of two) places:
// the top bits of a multiplicative hash, which every bit of the key moves.
std::size_t Slot(std::uint64_t key, std::size_t size) {
    // For 16 places the shift is 60, which leaves the top four bits, 0 to 15. A size of 1 would
    // shift by 64, which is undefined; Build starts at 16.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

// Where a context of no byte, or of one byte not at the start, stands
// among the shortest: 0, or 1 and its byte.
std::optional<std::size_t> ShortestPlace(std::uint64_t key) {
    if (key == 0) {
        return 0;
    }
    // The shift keeps the at-start bit beside the length, so a one-byte context at the start gives
    // 9 here, not 1, and goes through the hash table. Results run from 0 to 256.
    if (key >> kLengthShift == 1 && (key & ((std::uint64_t{1} << kLengthShift) - 1)) < 256) {
        return 1 + static_cast<std::size_t>(key & 0xFF);
    }
    return std::nullopt;
}

}  // namespace

void CodeModel::Lookup::Build() {
    std::size_t size = 16;
    // At least twice as many places as contexts, rounded up to a power of two: 20 contexts get 64.
    // The free places are what ends the probing here and in Find.
    while (size < 2 * table.contexts.size()) {
        size *= 2;
    }
    places.assign(size, -1);
    shortest.fill(0);
    for (std::size_t i = 0; i < table.contexts.size(); ++i) {
        if (const std::optional<std::size_t> place = ShortestPlace(table.contexts[i].key)) {
            // Stored one higher than the index, so that 0 can mean there is no such context.
            shortest[*place] = static_cast<std::uint32_t>(i + 1);
        }
        std::size_t slot = Slot(table.contexts[i].key, places.size());
        while (places[slot] >= 0) {
            // A taken place sends the context to the next one, wrapping at the end; Find walks the
            // same path.
            slot = (slot + 1) & (size - 1);
        }
        places[slot] = static_cast<std::int32_t>(i);
    }
}

// The shortest contexts are answered from their array alone, present or not. The pointer returned
// leads into the table and lasts as long as its contexts stay put.
const CodeModel::Context* CodeModel::Lookup::Find(std::uint64_t key) const {
    if (const std::optional<std::size_t> place = ShortestPlace(key)) {
        const std::uint32_t context = shortest[*place];
        return context == 0 ? nullptr : &table.contexts[context - 1];
    }
    // With no places the mask below would wrap to all ones and the first probe would read outside
    // the vector.
    if (places.empty()) {
        return nullptr;
    }
    const std::size_t mask = places.size() - 1;
    for (std::size_t slot = Slot(key, places.size()); places[slot] >= 0; slot = (slot + 1) & mask) {
        const Context& context = table.contexts[static_cast<std::size_t>(places[slot])];
        if (context.key == key) {
            return &context;
        }
    }
    return nullptr;
}

// The probability of a byte that matches value under mask after `known`,
// mixed from the shortest context up: each context gives its own counts and
// passes the rest of its weight (its escapes and its dropped rare bytes) to
// the shorter one below it.
double CodeModel::Probability(const Lookup& lookup, std::span<const std::uint8_t> known,
                              bool atStart, std::uint8_t value, std::uint8_t mask, double below) {
    const auto mix = [&lookup, value, mask](const Context& context, double lower) {
        const auto next = NextOf(lookup.table, context);
        std::uint64_t matching = 0;
        if (mask == 0xFF) {
            const auto it = std::lower_bound(
                next.begin(), next.end(), value,
                [](const auto& entry, std::uint8_t byte) { return entry.first < byte; });
            matching = it != next.end() && it->first == value ? it->second : 0;
        } else {
            for (const auto& [byte, seen] : next) {
                // Compares against the whole value, so bits set in `value` outside `mask` would
                // make nothing match.
                matching += (byte & mask) == value ? seen : 0;
            }
        }
        // The escape weight is one for each distinct byte plus all the sightings that were pruned.
        // With total 9, distinct 3 and kept 8 it is 4, so a byte seen 5 times gets (5 + 4 * lower)
        // / 12. As distinct is at least 1, a byte not listed still keeps a share of the lower
        // probability.
        const double escape = context.distinct + double(context.total - context.kept);
        return (double(matching) + escape * lower) /
               (double(context.total) + double(context.distinct));
    };
    // Shortest first; a longer context's counts are all counted in its
    // shorter ones too, so past the first one missing there is none.
    const std::size_t longest =
        std::min(known.size(), static_cast<std::size_t>(lookup.table.order));
    // Packs the nearest bytes once, without the length; the loop then cuts each shorter context
    // out of the low bits.
    const std::uint64_t bytes =
        Key(known.last(longest), false) & ((std::uint64_t{1} << kLengthShift) - 1);
    double probability = below;
    for (std::size_t length = 0; length <= longest; ++length) {
        const std::uint64_t suffix =
            length == 0 ? 0 : bytes & (~std::uint64_t{0} >> (64 - 8 * length));
        const Context* context = lookup.Find(suffix | (std::uint64_t{length} << kLengthShift));
        if (context == nullptr) {
            break;
        }
        probability = mix(*context, probability);
    }
    // The context reaching back to the entry point is the most specific, so it is mixed in last
    // and weighs on top of the others. It needs all the bytes since the start, hence the limit by
    // the table's order.
    if (atStart && known.size() <= static_cast<std::size_t>(lookup.table.order)) {
        if (const Context* context = lookup.Find(Key(known, true))) {
            probability = mix(*context, probability);
        }
    }
    return probability;
}

// Element i of the result is the price of the pattern's first i + 1 places, capped at `upTo`.
std::vector<double> CodeModel::PrefixBits(const BytePattern& pattern, SearchPlace place,
                                          double upTo) const {
    upTo = std::min(upTo, kBitsCap);
    const Lookup& lookup = place == SearchPlace::EntryPoint ? entry_ : anywhere_;
    std::vector<double> bits(pattern.Size(), 0);
    double sum = 0;
    // The bytes before place i the pattern fixes: from `runStart` on.
    std::size_t runStart = 0;
    bool fromStart = place == SearchPlace::EntryPoint;
    const std::size_t order = static_cast<std::size_t>(lookup.table.order);
    double real = 0;
    for (std::size_t i = 0; i < pattern.Size(); ++i) {
        const std::uint8_t mask = pattern.mask[i];
        // Once the cap is reached, the remaining places take it without any further lookups.
        if (real >= upTo) {
            bits[i] = upTo;
            continue;
        }
        // A place that fixes no bits adds nothing to the sum, though it still ends the run of
        // known bytes below.
        if (mask != 0) {
            const std::size_t from = std::max(runStart, i > order ? i - order : 0);
            const std::span<const std::uint8_t> known(pattern.value.data() + from, i - from);
            // The floor under the mixing is an even chance over the fixed bits: 1/16 where four
            // are fixed.
            double below = std::ldexp(1.0, -FixedBits(mask));
            // At an entry point the anywhere table's answer becomes the floor for the entry table,
            // so places the entry table knows little about lean on code in general. This table has
            // its own order, hence its own start of the known bytes.
            if (place == SearchPlace::EntryPoint) {
                const std::size_t codeFrom = std::max(
                    runStart,
                    i > std::size_t(anywhere_.table.order) ? i - anywhere_.table.order : 0);
                below = Probability(anywhere_, {pattern.value.data() + codeFrom, i - codeFrom},
                                    false, pattern.value[i], mask, below);
            }
            // Probabilities multiply, so their bits add: 1/2 and then 1/8 make 1 + 3 = 4 bits.
            // `from == 0` makes sure the known bytes really reach back to the entry point.
            sum -= std::log2(
                Probability(lookup, known, fromStart && from == 0, pattern.value[i], mask, below));
        }
        // A byte known only in part cannot be looked up as context, so the run starts again after
        // it. In 55 8? EC the last byte is priced with no known bytes and no longer as one that
        // follows the start.
        if (mask != 0xFF) {
            runStart = i + 1;
            fromStart = false;
        }
        // The curve corrects the sum so far, not the single byte's share, so `sum` itself stays
        // raw.
        real = lookup.curve.Apply(sum);
        bits[i] = std::min(real, upTo);
    }
    return bits;
}

double CodeModel::Bits(const BytePattern& pattern, SearchPlace place, double upTo) const {
    const std::vector<double> bits = PrefixBits(pattern, place, upTo);
    // The last prefix is the whole pattern; an empty one is worth 0.
    return bits.empty() ? 0 : bits.back();
}

std::string CodeModel::Serialize() const {
    std::string out(kMagic, kMagicSize);
    out.push_back(static_cast<char>(kVersion));
    WriteTable(out, entry_.table);
    WriteTable(out, anywhere_.table);
    WriteCurve(out, entry_.curve);
    WriteCurve(out, anywhere_.curve);
    // Covers all that was written before it, magic and version included, and follows as four
    // bytes, lowest first.
    const std::uint32_t check =
        Checksum({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()});
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(check >> (8 * i)));
    }
    return out;
}

std::optional<CodeModel> CodeModel::Parse(std::span<const std::uint8_t> bytes, std::string& error) {
    // Room for magic, version and checksum has to be certain before the version byte is indexed
    // and 4 is taken off the size.
    if (bytes.size() < kMagicSize + 1 + 4 ||
        !std::equal(kMagic, kMagic + kMagicSize, bytes.begin())) {
        error = "it is not a code model";
        return std::nullopt;
    }
    // Checked ahead of the checksum, so that a file of another version is reported as such rather
    // than as damaged.
    if (bytes[kMagicSize] != kVersion) {
        error = "it is a code model of version " + std::to_string(bytes[kMagicSize]) +
                ", not of version " + std::to_string(kVersion);
        return std::nullopt;
    }
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    std::uint32_t check = 0;
    for (int i = 3; i >= 0; --i) {
        check = (check << 8) | bytes[body.size() + static_cast<std::size_t>(i)];
    }
    if (Checksum(body) != check) {
        error = "its checksum does not match: the file is damaged";
        return std::nullopt;
    }
    ModelReader reader(body.subspan(kMagicSize + 1));
    Table entry;
    Table anywhere;
    // The four parts share one reader and have to be read in the order Serialize wrote them; after
    // a fault the rest are skipped and its message is kept. On success `error` ends empty.
    error = ReadTable(reader, true, entry);
    Curve entryCurve;
    Curve anywhereCurve;
    if (error.empty()) {
        error = ReadTable(reader, false, anywhere);
    }
    if (error.empty()) {
        error = ReadCurve(reader, entryCurve);
    }
    if (error.empty()) {
        error = ReadCurve(reader, anywhereCurve);
    }
    // The reader began after magic and version, so their length is taken off before comparing.
    if (error.empty() && reader.At() != body.size() - kMagicSize - 1) {
        error = "bytes follow its last table";
    }
    if (!error.empty()) {
        return std::nullopt;
    }
    return CodeModel(std::move(entry), std::move(anywhere), std::move(entryCurve),
                     std::move(anywhereCurve));
}

// Orders outside 0 to kMaxOrder are pulled into range; ReadTable would refuse a table of a higher
// one.
CodeModelTrainer::CodeModelTrainer(int entryOrder, int anywhereOrder)
    : entryOrder_(std::clamp(entryOrder, 0, CodeModel::kMaxOrder)),
      anywhereOrder_(std::clamp(anywhereOrder, 0, CodeModel::kMaxOrder)) {}

// The first byte of `code` is taken as the one at the entry point. With order 2, the byte at index
// 2 is counted four times: after the two bytes from the start, and after the last two, one and
// none. At index 3 the start is out of reach and three counts remain. Calls add up.
void CodeModelTrainer::AddEntry(std::span<const std::uint8_t> code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const std::size_t from = i > std::size_t(entryOrder_) ? i - std::size_t(entryOrder_) : 0;
        ForEachContext(
            code.subspan(from, i - from), from == 0, entryOrder_,
            [&](std::uint64_t key) { ++entrySeen_[key | (std::uint64_t{code[i]} << kNextShift)]; });
    }
}

// Makes no at-start contexts, which ReadTable would refuse in this table.
void CodeModelTrainer::AddCode(std::span<const std::uint8_t> code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const std::size_t from =
            i > std::size_t(anywhereOrder_) ? i - std::size_t(anywhereOrder_) : 0;
        ForEachContext(code.subspan(from, i - from), false, anywhereOrder_, [&](std::uint64_t key) {
            ++anywhereSeen_[key | (std::uint64_t{code[i]} << kNextShift)];
        });
    }
}

// Leaves the counts as they are, so the same training can be finished again with other prunings.
// The model has no curves yet and gives raw bits until WithCurves supplies them.
CodeModel CodeModelTrainer::Finish(Pruning entry, Pruning anywhere) const {
    return CodeModel(Tabulate(entrySeen_, entryOrder_, entry),
                     Tabulate(anywhereSeen_, anywhereOrder_, anywhere));
}
