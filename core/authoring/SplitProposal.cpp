/*
 * Joins the splitting of samples to the measuring of groups: it keeps a sampled file's name, bytes
 * and wild flags, and gives each family of indexes its file names and stored pattern.
 */
#include "authoring/SplitProposal.h"

#include "text/BytePattern.h"

SplitSample SplitSampleOf(const SampledFile& file) {
    // The bytes are copied, so the sample outlives the run's buffer; a file that was not
    // generalised gets an empty `wild`.
    return {file.name,
            {file.bytes.begin(), file.bytes.end()},
            file.generalization != nullptr ? file.generalization->wild : std::vector<bool>{}};
}

std::vector<ProposedGroup> ProposeGroups(const std::vector<SplitSample>& samples, bool autoLength) {
    std::vector<ProposedGroup> proposed;
    for (const std::vector<std::size_t>& group : SplitSamples(samples)) {
        ProposedGroup& family = proposed.emplace_back();
        family.members = group;
        for (const std::size_t member : group) {
            family.files.push_back(samples[member].name);
        }
        const std::string pattern(StoredSignature(GroupPattern(samples, group, autoLength)));
        // A pattern of wildcards alone would match anything.
        if (!pattern.empty() && ParseBytePattern(pattern).fault != PatternFault::AllWildcards) {
            // Otherwise the pattern stays empty, and the family keeps its place and files.
            family.pattern = pattern;
        }
    }
    return proposed;
}

std::string GroupTitle(const std::string& title, std::size_t index) {
    return title + " (group " + std::to_string(index + 1) + ")";
}
