#pragma once

#include <string>

#include "store/SignatureRecord.h"

// The block of lines a record takes in a database file: title, signature,
// ep_only, the comment when there is one, and an empty line; CR LF line ends.
void AppendRecordBlock(std::string& out, const SignatureRecord& record);
