#include <cerrno>
#include <map>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "interchange/WriteExport.h"

namespace {

const std::map<std::string, ExportFormat>& Formats() {
    static const std::map<std::string, ExportFormat> formats = {
        {"orvik", ExportFormat::Orvik},
        {"brisk", ExportFormat::Brisk},
        {"dnl", ExportFormat::Dnl},
        {"kv", ExportFormat::Kv},
    };
    return formats;
}

class ExportCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "export", "Read databases as merge does and write them in another detector's format");
        std::vector<std::string> names;
        for (const auto& entry : Formats()) {
            names.push_back(entry.first);
        }
        command->add_option("--format", format_, "Target format")
            ->required()
            ->check(CLI::IsMember(names));
        command->add_option("-C,--directory", folder_, "Folder to write the file into");
        AddSortOption(*command, sort_);
        command->add_option("DB", databases_, "Database files")->required();
        return command;
    }

    int Run() override {
        LoadCounts counts;
        std::string rejects;
        const auto store = LoadSortedStore(databases_, sort_, counts, rejects);
        if (!store) {
            return kExitFailure;
        }
        const ExportFormat format = Formats().at(format_);
        if (!WriteExport(format, *store, folder_)) {
            const int error = errno;
            return CannotWrite("'" + folder_ + "/" + ExportFileName(format) + "'", error);
        }
        return 0;
    }

private:
    std::string format_;
    std::string folder_ = ".";
    std::string sort_;
    std::vector<std::string> databases_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() {
    return std::make_unique<ExportCommand>();
}
