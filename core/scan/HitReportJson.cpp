/*
 * Builds the JSON text of a hit report by appending to one string, front to back. The record
 * indexes are sorted once into report order, and that order is inverted into a rank per record, so
 * the record table and both lists of record numbers agree. Index and report are only read, and
 * nothing is kept between calls. The report must come from the same index, because its record
 * indexes are used as subscripts without a check.
 */
#include "scan/HitReportJson.h"

#include <algorithm>
#include <numeric>

#include "scan/JsonText.h"
#include "text/AnsiText.h"

namespace {

// `quote` decides how the items are read: JsonFromTitle for record titles, JsonFromBytes for
// paths. Items keep the order given, and an empty list gives "[]".
std::string JsonList(const std::vector<std::string>& items,
                     std::string (*quote)(std::string_view)) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.append(i == 0 ? "" : ", ").append(quote(items[i]));
    }
    return out + "]";
}

// The records' numbers, in the order of their places in `rank`.
std::string Numbers(const SignatureIndex& index, std::vector<int> records,
                    const std::vector<int>& rank) {
    // `records` is a copy, so sorting it leaves the report's own list as it was.
    std::sort(records.begin(), records.end(), [&rank](int a, int b) {
        return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)];
    });
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        out.append(i == 0 ? "" : ", ").append(std::to_string(index.Record(records[i]).number));
    }
    return out + "]";
}

// The index's records by number, then signature.
std::vector<int> RecordsInReportOrder(const SignatureIndex& index) {
    std::vector<int> order(static_cast<std::size_t>(index.RecordCount()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&index](int a, int b) {
        const SignatureRecord& first = index.Record(a);
        const SignatureRecord& second = index.Record(b);
        // Numbers need not be unique in a store, so the signature decides between records that
        // share one.
        if (first.number != second.number) {
            return first.number < second.number;
        }
        return AnsiCompareNoCase(first.Signature(), second.Signature()) < 0;
    });
    return order;
}

}  // namespace

std::string HitReportJson(const SignatureIndex& index, const HitReport& report,
                          const ReportExtent& extent) {
    const std::vector<int> order = RecordsInReportOrder(index);
    // The inverse of `order`: with order {2, 0, 1}, rank is {1, 2, 0}, so a list of records 0 and
    // 2 is written as 2, then 0.
    std::vector<int> rank(order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        rank[static_cast<std::size_t>(order[place])] = static_cast<int>(place);
    }
    std::string out = "{\"records\": [";
    for (std::size_t place = 0; place < order.size(); ++place) {
        const int i = order[place];
        // Tallies stand in the index's order, so they are looked up by record index, not by place
        // in the output.
        const HitReport::Tally& tally = report.tallies[static_cast<std::size_t>(i)];
        out.append(place == 0 ? "\n  " : ",\n  ")
            .append("{\"number\": ")
            .append(std::to_string(index.Record(i).number))
            .append(", \"title\": ")
            .append(JsonFromTitle(index.Record(i).Title()))
            .append(", \"samples\": ")
            .append(std::to_string(tally.samples))
            .append(", \"clean\": ")
            .append(std::to_string(tally.clean))
            .append("}");
    }
    // The leading bracket closes the records array, which is "[]" for an index without records.
    out.append("],\n \"hit_nothing\": ").append(Numbers(index, report.hitNothing, rank));
    out.append(",\n \"hit_clean\": ").append(Numbers(index, report.hitClean, rank));
    out.append(",\n \"unidentified\": ").append(JsonList(report.unidentified, JsonFromBytes));
    out.append(",\n \"changes\": [");
    for (std::size_t i = 0; i < report.changes.size(); ++i) {
        const HitReport::Change& change = report.changes[i];
        out.append(i == 0 ? "\n  " : ",\n  ")
            .append("{\"path\": ")
            .append(JsonFromBytes(change.path))
            .append(", \"added\": ")
            .append(JsonList(change.added, JsonFromTitle))
            .append(", \"lost\": ")
            .append(JsonList(change.lost, JsonFromTitle))
            .append("}");
    }
    // Only the paths are written; the errno of each scan is left out.
    std::vector<std::string> unreadable;
    for (const FileScan& scan : report.notRead) {
        unreadable.push_back(scan.path);
    }
    out.append("],\n \"not_read\": ").append(JsonList(unreadable, JsonFromBytes));
    out.append(",\n \"complete\": ").append(extent.complete ? "true" : "false");
    out.append(", \"files_read\": ").append(std::to_string(extent.filesRead));
    out.append(", \"files_listed\": ").append(std::to_string(extent.filesListed));
    return out + "}\n";
}
