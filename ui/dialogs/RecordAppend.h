#pragma once

#include <memory>
#include <string>

#include "session/StoreSession.h"

class CDialog;

// What the Append of the Make and converter dialogs turns into a record.
struct NewRecordText {
    std::string signature;
    std::string title;  // as typed, without brackets
    std::string anchor;
    std::string shift;
    bool epOnly = false;
};

// Adds a record a dialog made through the session's adding protocol; a
// duplicate is refused with a box owned by `boxOwner` and freed. True when
// the store took the record.
bool AddNewRecord(StoreSession& session, std::unique_ptr<SignatureRecord> record,
                  CDialog& boxOwner);

// The Append of the Make and converter dialogs: an empty signature or title,
// or one of wildcards only, refused with a box owned by `from`, else the
// record (numbered as a new record, title bracketed and hinted) through
// AddNewRecord.
bool AppendNewRecord(StoreSession& session, const NewRecordText& text, CDialog& from);
