#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/SignatureStore.h"

class CDialog;

// What the Append of the Make and converter dialogs turns into a record.
struct NewRecordText {
    std::string signature;
    std::string title;  // as typed, without brackets
    std::string anchor;
    std::string shift;
    bool epOnly = false;
};

// What a dialog that reads or adds records needs of the window owning the
// store: the dialogs depend on this, never on the main window itself.
class StoreHost {
public:
    virtual SignatureStore& Store() = 0;
    virtual std::int32_t& RecordCounter() = 0;
    // The order records are added in, with the list's marker on the Signature column.
    virtual void SortBySignature() = 0;
    // Adds a record a dialog made: the store re-sorted by signature, then Add.
    // A duplicate is refused with a box owned by `boxOwner` and freed. True
    // when the store took the record.
    virtual bool AddNewRecord(std::unique_ptr<SignatureRecord> record, CDialog& boxOwner) = 0;
    // The Append of the Make and converter dialogs: an empty signature or
    // title refused with a box owned by `from`, else the record (numbered with
    // the store's count, title bracketed and hinted) through AddNewRecord.
    virtual bool AppendNewRecord(const NewRecordText& text, CDialog& from) = 0;
    // The store holds changes no file has.
    virtual void MarkChanged() = 0;
    virtual void RefreshList() = 0;
    // Selects and shows the record with this number and signature in the
    // list, as a search does; false when the store no longer holds it.
    virtual bool ShowRecord(std::int32_t number, std::string_view signature) = 0;

protected:
    ~StoreHost() = default;
};
