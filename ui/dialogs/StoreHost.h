#pragma once

#include <cstdint>
#include <string_view>

#include "session/StoreSession.h"

// What a dialog that reads or adds records needs of the window owning the
// store: the session, and showing a record. The dialogs depend on this,
// never on the main window itself.
class StoreHost {
public:
    virtual StoreSession& Session() = 0;
    // Selects and shows the record with this number and signature in the
    // list, as a search does; false when the store no longer holds it.
    virtual bool ShowRecord(std::int32_t number, std::string_view signature) = 0;

protected:
    ~StoreHost() = default;
};
