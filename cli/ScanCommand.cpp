#include <algorithm>
#include <cstring>
#include <iostream>

#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/StoreLoading.h"
#include "scan/FileScanner.h"
#include "scan/JsonText.h"
#include "scan/ScanTargets.h"
#include "scan/SignatureIndex.h"

namespace {

constexpr char kUsage[] = "ruvo-sig scan [-r] [--json] DB... -- PATH...";

class ScanCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        command_ = app.add_subcommand(
            "scan",
            "List the records that match each file: an ep_only record when its bytes stand at "
            "the file's entry point, any other when they stand anywhere in it");
        command_->add_flag("-r,--recursive", recursive_, "Scan the subfolders of folders too");
        command_->add_flag("--json", json_, "One JSON object a line instead of PATH NUMBER TITLE");
        // The options come first; the databases and the paths are split at "--".
        command_->prefix_command();
        command_->footer(std::string("Usage: ") + kUsage +
                         "\nThe options come before the databases. One line a match: "
                         "PATH<TAB>NUMBER<TAB>TITLE. Files that cannot be read are reported on "
                         "standard error and counted.");
        return command_;
    }

    int Run() override {
        const std::vector<std::string> arguments = command_->remaining();
        const auto split = std::find(arguments.begin(), arguments.end(), "--");
        const std::vector<std::string> databases(arguments.begin(), split);
        const std::vector<std::string> paths(split == arguments.end() ? split : split + 1,
                                             arguments.end());
        if (databases.empty() || paths.empty()) {
            return Fail(kExitUsage, std::string("give the databases, then --, then the files or "
                                                "folders to scan: ") +
                                        kUsage);
        }
        LoadCounts counts;
        std::string rejects;
        const auto store = LoadSortedStore(databases, "", counts, rejects);
        if (!store) {
            return kExitFailure;
        }
        const SignatureIndex index(*store);
        const std::vector<FileScan> scans = ScanFiles(ExpandScanTargets(paths, recursive_), index);
        std::string text;
        std::size_t matches = 0;
        for (const FileScan& scan : scans) {
            for (const int record : scan.records) {
                AppendMatch(text, scan.path, index.Record(record));
                ++matches;
            }
        }
        const std::size_t unreadable = ReportUnreadable(scans);
        if (const int status = PrintOutput(text); status != 0) {
            return status;
        }
        std::cerr << "scan: " << scans.size() << " files, " << matches << " matches, " << unreadable
                  << " files not read" << std::endl;
        return 0;
    }

private:
    void AppendMatch(std::string& text, const std::string& path,
                     const SignatureRecord& record) const {
        if (json_) {
            text.append("{\"path\": ")
                .append(JsonFromPath(path))
                .append(", \"number\": ")
                .append(std::to_string(record.number))
                .append(", \"title\": ")
                .append(JsonFromTitle(record.Title()))
                .append("}\n");
        } else {
            text.append(path).append("\t").append(std::to_string(record.number)).append("\t");
            text.append(record.Title()).append("\n");
        }
    }

    CLI::App* command_ = nullptr;
    bool recursive_ = false;
    bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeScanCommand() {
    return std::make_unique<ScanCommand>();
}
