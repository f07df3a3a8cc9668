/*
 * Samples the files of a folder, reduces them to one signature, or to one for each group with
 * --split, and prints signature lines or full records. Run checks the input, turns the options
 * into a request, lets RunSampleFolder feed the sampler, and passes each resulting pattern to
 * Finish. Finish cuts the pattern against clean files when asked and appends it to a shared output
 * string. That string is printed once at the end, so a failure on the way leaves standard output
 * empty. Notes, group lists and the hit curve go to standard error.
 */
#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "authoring/AppendedRecord.h"
#include "authoring/MakeRequest.h"
#include "authoring/SampleFolderRun.h"
#include "authoring/SplitProposal.h"
#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/TerminalProgress.h"
#include "quality/ActiveCodeModel.h"
#include "quality/ShortestSignature.h"
#include "quality/SignatureStrength.h"
#include "scan/ScanTargets.h"
#include "store/DatabaseFormat.h"
#include "text/BytePattern.h"
#include "text/Hint.h"
#include "text/Limits.h"

namespace {

// False for a path that does not exist or cannot be examined, as well as for one that is not a
// folder. Links are followed.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class MakeCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "make",
            "Build a signature from every file of a folder, as the Make Signature dialog "
            "does");
        // require_option(1) makes CLI11 demand exactly one option of the group. Request depends on
        // this: it looks only at which of the texts is empty and does not settle conflicts. The
        // length group below works the same way.
        CLI::Option_group* start = command->add_option_group("start", "Where samples start");
        start->add_flag("--ep", entryPoint_, "At each file's entry point (ep_only = true)");
        start->add_option("--va", va_, "At this virtual address in each file")->check(HexNumber());
        start->add_option("--offset", offset_, "At this file offset")->check(HexNumber());
        start->require_option(1);

        CLI::Option_group* length = command->add_option_group("length", "How many bytes");
        length->add_flag("--auto", autoLength_, "256 bytes, cut before runs of 00, ?? or CC");
        length->add_option("--length", length_, "Decimal byte count")->check(DecimalNumber());
        length->add_option("--length-hex", lengthHex_, "Hexadecimal byte count")
            ->check(HexNumber());
        length->require_option(1);

        command->add_flag("--split", split_,
                          "Group the samples into families by their bytes and print one "
                          "signature (or record, its title numbered) a group, each group's "
                          "files on standard error");
        command->add_flag("--generalize", generalize_,
                          "Make wild the operands that change from build to build (addresses "
                          "inside the image, 32-bit displacements, rel32 branch targets) in "
                          "x86 and x86-64 code");
        CLI::Option* title =
            command->add_option("--title", titleText_, "Print a record with this title")
                ->type_name("TITLE");
        // The first entry of kAnchorNames is left out, so it is not accepted as a value of
        // --anchor.
        std::vector<std::string> anchors(kAnchorNames.begin() + 1, kAnchorNames.end());
        command->add_option("--anchor", anchor_, "Anchor of the title's hint")
            ->check(CLI::IsMember(anchors))
            ->needs(title);
        command->add_option("--shift", shift_, "Shift of the title's hint, as typed")
            ->type_name("SHIFT")
            ->needs(title);
        CLI::Option* shortest = command->add_flag(
            "--shortest", shortest_,
            "Cut the signature to its shortest beginning that matches no clean file");
        CLI::Option* clean =
            command->add_option("--clean", clean_, "Folder of clean files (walked recursively)")
                ->type_name("FOLDER")
                ->needs(shortest);
        command
            ->add_option("--min-bits", minimumBits_,
                         "Fewest bits of information --shortest may cut down to (default: "
                         "as lint wants, 32 for --ep and 34 otherwise)")
            ->check(CLI::NonNegativeNumber)
            ->needs(shortest);
        // Together with needs(shortest) on --clean, this ties the two options to each other:
        // either one alone is refused while parsing. It stands here because `clean` does not exist
        // yet when `shortest` is declared.
        shortest->needs(clean);
        command->add_option("FOLDER", folder_, "Folder of sample files")
            ->type_name("FOLDER")
            ->required();
        // Kept so that Run can tell a missing --title from one given as an empty text; titleText_
        // is empty in both cases. The CLI::App owns the option, so it must outlive this command's
        // Run.
        titleOption_ = title;
        return command;
    }

    int Run() override {
        const bool withTitle = titleOption_->count() > 0;
        if (withTitle && titleText_.empty()) {
            return Fail(kExitUsage, "the title is empty; give --title a text.");
        }
        if (!IsFolder(folder_)) {
            return Fail(kExitFailure, "cannot read the folder '" + folder_ +
                                          "'; check that it exists and is a folder.");
        }
        // The request is built after the cheap checks and then adjusted in place, so the changes
        // below must come before RunSampleFolder.
        SampleRunRequest request = Request();
        request.eachWhole = split_;
        // A record's signature holds fewer bytes than a sample may take.
        const int cap = withTitle ? kMaxSignatureBytes : SignatureSampler::kMaxCells;
        // A length that is too large is cut with a message instead of being refused. The limit
        // depends on the title, because a bare signature line need not fit in a record. With
        // --auto no length was typed, so there is nothing to cap here.
        if (!request.autoLength && request.length > cap) {
            std::cerr << "make: the length " << request.length << " is more than "
                      << (withTitle ? "a record's signature holds" : "a sample takes")
                      << "; capped at " << cap << " bytes" << std::endl;
            request.length = cap;
        }
        SignatureSampler sampler;
        TaskProgress progress;
        // Held in an optional so that it can be ended early, by reset() below, without another
        // block around the sampler and the results.
        std::optional<TerminalProgress> shown(progress);
        std::vector<SplitSample> samples;
        const SampleRunResult result = RunSampleFolder(
            sampler, request,
            [&](const SampledFile& file) {
                // Samples are kept one by one only for --split, where grouping needs them
                // separately. Otherwise the sampler's combined text is enough and the list stays
                // empty.
                if (split_ && file.outcome == SampleOutcome::Sampled) {
                    samples.push_back(SplitSampleOf(file));
                }
                // Messages go through the display's own Say while it is active, rather than
                // straight to standard error. The files named as left out do not end the run; it
                // fails only when none at all was sampled.
                if (file.outcome == SampleOutcome::NotPe) {
                    shown->Say("make: " + file.name + " is not a PE file, left out");
                } else if (file.outcome == SampleOutcome::NotInFile) {
                    shown->Say("make: " + file.name +
                               " holds nothing at that virtual address, left out");
                } else if (const std::string note = GeneralizationNote(file); !note.empty()) {
                    shown->Say("make: " + note);
                } else if (file.outcome == SampleOutcome::Unreadable) {
                    shown->Say("make: " + file.name +
                               " shrank while it was read, left out; run make again once "
                               "nothing writes to it");
                }
            },
            &progress);
        // Takes the display down before the failures, group lists and curves below are written to
        // the same stream.
        shown.reset();
        if (result.sampled == 0) {
            return Fail(kExitFailure,
                        "no file of '" + folder_ +
                            "' could be sampled; check the folder and the start point.");
        }
        std::string out;
        if (split_) {
            const std::vector<ProposedGroup> groups = ProposeGroups(samples, request.autoLength);
            for (std::size_t g = 0; g < groups.size(); ++g) {
                // Groups are numbered from 1 in messages, while GroupTitle is given the index
                // counted from 0.
                const std::string number = std::to_string(g + 1);
                std::string names;
                for (const std::string& name : groups[g].files) {
                    names += " " + name;
                }
                std::cerr << "make: group " << number << " of " << groups.size() << ", "
                          << groups[g].files.size()
                          << (groups[g].files.size() == 1 ? " file:" : " files:") << names
                          << std::endl;
                // Such a group is skipped before Finish, which would fail the whole command for an
                // empty pattern with a title. The number is used up all the same, so later groups
                // keep the numbers they were announced with.
                if (groups[g].pattern.empty()) {
                    std::cerr << "make: group " << number
                              << "'s samples share no byte at those places, so it gives no record"
                              << std::endl;
                    continue;
                }
                // A group that fails ends the command at once, and the signatures already
                // collected from earlier groups are not printed.
                if (const int failed =
                        Finish(groups[g].pattern, GroupTitle(titleText_, g), withTitle, out)) {
                    return failed;
                }
            }
            return PrintOutput(out);
        }
        const std::string pattern(StoredSignature(sampler.CurrentText()));
        // Checked on the stored form, the one that would be printed, and before Finish, so no
        // clean files are scanned for a signature made of wildcards only.
        if (ParseBytePattern(pattern).fault == PatternFault::AllWildcards) {
            return Fail(kExitFailure,
                        "the samples share no byte at those places, so the signature is only "
                        "wildcards and would match anything; choose another start, or samples "
                        "of one family, or --split them.");
        }
        if (const int failed = Finish(pattern, titleText_, withTitle, out)) {
            return failed;
        }
        return PrintOutput(out);
    }

private:
    // Cuts the pattern when asked and adds it to `out`: a line, or a record
    // with the title. A status to fail with, or 0.
    int Finish(std::string pattern, const std::string& title, bool withTitle, std::string& out) {
        if (shortest_ && !pattern.empty()) {
            // The clean folders are walked at the first call and the list is reused, so with
            // --split each group is tested against the same set of files without walking the
            // folders again.
            if (!cleanTargets_) {
                cleanTargets_ = ExpandScanTargets(clean_, true);
            }
            if (cleanTargets_->empty()) {
                return Fail(kExitFailure,
                            "the clean folders hold no file; give folders of clean files.");
            }
            const ShortestSignature found = Shortest(pattern, *cleanTargets_);
            // A clean file not read is a clean file the cut was not checked against.
            if (const int unread = ReportUnreadable(found.unreadable); unread > 0) {
                // The cut is given up if even one clean file was not read, before the shortened
                // signature can replace the pattern.
                return Fail(kExitFailure, UnreadCleanText(static_cast<std::size_t>(unread)) + ".");
            }
            pattern = found.signature;
        }
        if (!withTitle) {
            out += pattern + "\n";
            return 0;
        }
        // Comes after the cut, so it covers a pattern that was empty from the start and one that
        // the cut left empty. Without a title this point is not reached and the pattern is printed
        // as it is.
        if (pattern.empty()) {
            return Fail(kExitFailure,
                        "the pattern is empty, so there is no record to print; choose "
                        "another start or a longer length.");
        }
        const auto record = MakeAppendedRecord(pattern, title, anchor_, shift_, entryPoint_, 0);
        AppendRecordBlock(out, *record);
        return 0;
    }

    // The shortest beginning of the pattern that no clean file holds where
    // the record would be looked for; the curve of clean hits against the
    // length, and what was chosen, go to standard error.
    ShortestSignature Shortest(const std::string& pattern,
                               const std::vector<ScanTarget>& clean) const {
        // A negative value means that --min-bits was not given, since the option's check lets no
        // negative number through. An explicit 0 therefore counts as a real minimum and does not
        // bring back the default.
        const int minimum = minimumBits_ >= 0 ? minimumBits_ : MinimumBits(entryPoint_);
        ShortestSignature found =
            FindShortestSignature(pattern, entryPoint_, clean, minimum, ActiveCodeModel());
        // Returns without a curve or an outcome text; Finish reports the unread files and fails.
        if (!found.unreadable.empty()) {
            return found;
        }
        // Without counts there is no curve to draw, so only the outcome is explained.
        if (found.cleanHitsByLength.empty()) {
            std::cerr << "make: " << ShortestOutcomeText(found, minimum) << std::endl;
            return found;
        }

        // Lengths with equal counts in one run ("5-256:0"), as most are.
        std::string curve = "make: clean hits by length in bytes:";
        const std::vector<int>& hits = found.cleanHitsByLength;
        // `to` stops at the first different count, or at the end, and becomes the next start.
        // Index 0 is length 1, so counts 3, 1, 0, 0, 0 print as " 1:3 2:1 3-5:0": the first two
        // runs hold one length each and get no range.
        for (std::size_t from = 0, to = 0; from < hits.size(); from = to) {
            while (to < hits.size() && hits[to] == hits[from]) {
                ++to;
            }
            curve += " " + std::to_string(from + 1) +
                     (to - from > 1 ? "-" + std::to_string(to) : "") + ":" +
                     std::to_string(hits[from]);
        }
        std::cerr << curve << std::endl;
        std::cerr << "make: " << ShortestOutcomeText(found, minimum) << std::endl;
        return found;
    }

    // The inputs the Make dialog would hold for these options, read the way it reads them.
    SampleRunRequest Request() const {
        MakeInputs inputs;
        inputs.folder = folder_;
        inputs.entryPoint = entryPoint_;
        // With --ep both texts are empty, so the mode falls to Offset with an empty start, and the
        // entryPoint flag set above is what tells the cases apart.
        inputs.startMode = va_.empty() ? StartMode::Offset : StartMode::Va;
        inputs.start = va_.empty() ? offset_ : va_;
        inputs.autoLength = autoLength_;
        // The radix and the text are chosen by the same test, so they always match: "10" is ten
        // bytes from --length and sixteen from --length-hex. With --auto both are empty and
        // autoLength is set instead.
        inputs.lengthRadix = length_.empty() ? LengthRadix::Hex : LengthRadix::Dec;
        inputs.length = length_.empty() ? lengthHex_ : length_;
        inputs.generalize = generalize_;
        SampleRunRequest request;
        ReadMakeInputs(inputs, request);
        return request;
    }

    bool entryPoint_ = false;
    std::string va_;
    std::string offset_;
    bool autoLength_ = false;
    std::string length_;
    std::string lengthHex_;
    std::string titleText_;
    CLI::Option* titleOption_ = nullptr;
    std::string anchor_;
    std::string shift_;
    std::string folder_;
    std::vector<std::string> clean_;
    // Lies outside the range the option accepts, which marks it as not given.
    int minimumBits_ = -1;
    bool shortest_ = false;
    bool generalize_ = false;
    bool split_ = false;
    // Unset means that the clean folders have not been walked yet; set but empty means that they
    // were walked and held no file, which Finish treats as a failure.
    std::optional<std::vector<ScanTarget>> cleanTargets_;
};

}  // namespace

std::unique_ptr<Command> MakeMakeCommand() {
    return std::make_unique<MakeCommand>();
}
