#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "authoring/SampleFolderRun.h"
#include "authoring/SampleSplit.h"

// One family a split proposes: its files and the pattern Make gives for them.
struct ProposedGroup {
    std::vector<std::size_t> members;  // indexes into the samples
    std::vector<std::string> files;
    // As a record stores it; empty when the files share no byte at those places.
    std::string pattern;
};

// What a split keeps of a file a run sampled whole.
SplitSample SplitSampleOf(const SampledFile& file);

// The families of SplitSamples, largest first, each with its pattern (cut by
// CutAutoLength when `autoLength` is set).
std::vector<ProposedGroup> ProposeGroups(const std::vector<SplitSample>& samples, bool autoLength);

// The title of the record of the group at `index` (from 0): "TITLE (group 1)".
std::string GroupTitle(const std::string& title, std::size_t index);
