#include "scan/HitReportJson.h"

#include "scan/JsonText.h"

namespace {

std::string JsonList(const std::vector<std::string>& items,
                     std::string (*quote)(std::string_view)) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.append(i == 0 ? "" : ", ").append(quote(items[i]));
    }
    return out + "]";
}

std::string Numbers(const SignatureIndex& index, const std::vector<int>& records) {
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        out.append(i == 0 ? "" : ", ").append(std::to_string(index.Record(records[i]).number));
    }
    return out + "]";
}

}  // namespace

std::string HitReportJson(const SignatureIndex& index, const HitReport& report) {
    std::string out = "{\"records\": [";
    for (int i = 0; i < index.RecordCount(); ++i) {
        const HitReport::Tally& tally = report.tallies[static_cast<std::size_t>(i)];
        out.append(i == 0 ? "\n  " : ",\n  ")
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
    out.append("],\n \"hit_nothing\": ").append(Numbers(index, report.silent));
    out.append(",\n \"hit_clean\": ").append(Numbers(index, report.noisy));
    out.append(",\n \"unidentified\": ").append(JsonList(report.unidentified, JsonFromPath));
    out.append(",\n \"changes\": [");
    for (std::size_t i = 0; i < report.changes.size(); ++i) {
        const HitReport::Change& change = report.changes[i];
        out.append(i == 0 ? "\n  " : ",\n  ")
            .append("{\"path\": ")
            .append(JsonFromPath(change.path))
            .append(", \"added\": ")
            .append(JsonList(change.added, JsonFromTitle))
            .append(", \"lost\": ")
            .append(JsonList(change.lost, JsonFromTitle))
            .append("}");
    }
    std::vector<std::string> unreadable;
    for (const FileScan& scan : report.unreadable) {
        unreadable.push_back(scan.path);
    }
    out.append("],\n \"not_read\": ").append(JsonList(unreadable, JsonFromPath));
    return out + "}\n";
}
