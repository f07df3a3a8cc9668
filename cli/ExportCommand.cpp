/*
 * Reads databases into one session and writes its store in the format named on the command line.
 * The accepted names come from the same table that Run later looks the format up in. Run settles
 * the path and the link handling first, then picks a writer, and reports on standard error only.
 * The YARA branch differs from the others just in that it also collects counts for a closing
 * message.
 */
#include <cerrno>
#include <iostream>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Options.h"
#include "interchange/WriteExport.h"
#include "interchange/YaraRules.h"

namespace {

class ExportCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "export", "Read databases as merge does and write them in another detector's format");
        std::vector<std::string> names;
        for (const ExportFormatEntry& entry : ExportFormats()) {
            names.push_back(entry.name);
        }
        command->add_option("--format", format_, "Target format")
            ->required()
            ->check(CLI::IsMember(names));
        command
            ->add_option("-C,--directory", folder_,
                         "Folder to write the format's file into (default: here)")
            ->type_name("FOLDER");
        // Excluding --directory keeps the two ways of naming the target apart: a full path here,
        // or a folder to which the format's own file name is added.
        command->add_option("-o,--output", output_, "File to write instead")
            ->type_name("FILE")
            ->excludes("--directory");
        AddSortOption(*command);
        command->add_option("DB", databases_, "Database files")->type_name("DB")->required();
        return command;
    }

    int Run() override {
        if (!OpenDatabases(databases_)) {
            return kExitFailure;
        }
        // The lookup is used without a null check because IsMember has already limited format_ to
        // names listed in ExportFormats().
        const ExportFormat format = FindExportFormat(format_)->format;
        // With neither option given, folder_ is still ".", so the path is "./" and the format's
        // file name.
        const std::string path = output_.empty() ? folder_ + "/" + ExportFileName(format) : output_;
        // A link under the format's own name may have been planted; a path the user named is
        // followed.
        const auto links =
            output_.empty() ? AtomicFileWriter::Links::Replace : AtomicFileWriter::Links::Follow;
        YaraExportCounts written;
        // YARA through its own writer here, for the counts said below.
        const bool saved = format == ExportFormat::Yara
                               ? WriteYaraRules(Store(), path, &written, links)
                               : WriteExportFile(format, Store(), path, links);
        if (!saved) {
            // errno is copied at once, since building the message allocates strings and may change
            // it.
            const int error = errno;
            return CannotWrite("'" + path + "'", error);
        }
        if (format == ExportFormat::Yara) {
            std::cerr << "export: " << written.rules << " rules written, " << written.skipped
                      << " records with no valid signature written as comments" << std::endl;
        }
        return 0;
    }

private:
    std::string format_;
    std::string folder_ = ".";
    std::string output_;
    std::vector<std::string> databases_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() {
    return std::make_unique<ExportCommand>();
}
