#pragma once

#include <vector>

#include "store/RecordSortKeys.h"

// Orders by signature of records read one part after another (their places
// counted among all parts) as the one order a stable sort of all of them
// gives: among equal signatures, the earlier part's records first. The
// records are cut into ranges of their first eight bytes and each range
// merged from every part into its place, the ranges on every core. The
// parts are emptied. Meant for the few parts one read makes.
SignatureOrder MergeSignatureOrders(std::vector<SignatureOrder>& parts);
