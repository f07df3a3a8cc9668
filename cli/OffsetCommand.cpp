/*
 * Turns an entry point or a virtual address into a file offset for each PE file given. Every file
 * goes through the same steps: map it, parse its header inside a guarded read, then print the
 * offset or report why there is none. A bad file does not stop the ones after it, but its failure
 * stays in the exit status.
 */
#include <cstdio>
#include <optional>

#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "files/MappedFile.h"
#include "pe/PEHeader.h"
#include "text/NumberText.h"

namespace {

class OffsetCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "offset",
            "Print the file offset of each PE file's entry point (or of a virtual "
            "address); with several files, each offset is followed by the file's path");
        command->add_option("--va", va_, "Virtual address instead of the entry point")
            ->check(HexNumber());
        command->add_option("FILE", files_, "PE files")->type_name("FILE")->required();
        return command;
    }

    int Run() override {
        // Only failures assign this, so a later file that succeeds does not reset it to 0.
        int status = 0;
        // Without --va the text is empty and this value goes unused: the choice below tests va_
        // itself, so an address of 0 can still be asked for.
        const std::uint64_t virtualAddress = ParseAddress(va_);
        for (const std::string& path : files_) {
            CMappedFile file;
            if (!file.Open(path)) {
                status =
                    Fail(kExitFailure, "cannot read '" + path +
                                           "'; check that it names a readable, non-empty file.");
                continue;
            }
            // The header lives outside the read, which may be cut short.
            CPEHeader header;
            bool isPe = false;
            std::optional<std::uint32_t> offset;
            // A false return means the read was cut short, so it is handled before isPe and offset
            // are looked at; either may then be unset.
            if (!CMappedFile::Read([&] {
                    isPe = header.Attach(file.GetData(), file.GetFullSize());
                    if (isPe) {
                        offset = va_.empty() ? header.GetEntryPointOffset()
                                             : header.LocateVa(virtualAddress);
                    }
                })) {
                status = Fail(kExitFailure, "'" + path + "' was cut short while it was read.");
                continue;
            }
            if (!isPe) {
                status = Fail(kExitFailure,
                              "'" + path + "' is not a PE file; give a Windows executable.");
                continue;
            }
            if (!offset) {
                status = Fail(kExitFailure, "the virtual address " + va_ + " is not in the file '" +
                                                path + "': it lies in none of its sections.");
                continue;
            }
            char digits[16];
            // Eight digits and the closing NUL fit easily; an offset of 0x400 prints as 00000400.
            std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(*offset));
            // The number of files given decides the form, not how many succeeded, so the layout
            // stays the same when some fail.
            const std::string line = files_.size() == 1 ? std::string(digits) + "\n"
                                                        : std::string(digits) + "  " + path + "\n";
            // Failing standard output would fail for the remaining files too, so this ends the
            // loop.
            if (const int printed = PrintOutput(line); printed != 0) {
                return printed;
            }
        }
        return status;
    }

private:
    std::string va_;
    std::vector<std::string> files_;
};

}  // namespace

std::unique_ptr<Command> MakeOffsetCommand() {
    return std::make_unique<OffsetCommand>();
}
