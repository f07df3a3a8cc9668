/*
 * Fills one store for tests, either from database text written to a temporary file or record by
 * record. Both ways share store_ and recordCounter_, so numbering runs on across calls.
 */
#include "support/StoreFixture.h"

DatabaseReadResult StoreFixture::Load(std::string_view content, const std::string& name) {
    WriteFile(dir_.File(name), content);
    return ReadPath(dir_.File(name));
}

DatabaseReadResult StoreFixture::ReadPath(const std::string& path) {
    // As the organizer reads: with the backup copy and the reject list.
    DatabaseLoadOptions options;
    options.backup = true;
    options.rejectListPath = "reject.lst";
    return LoadDatabaseFile(path, store_, recordCounter_, options);
}

SignatureRecord* StoreFixture::Add(std::string_view title, std::string_view signature,
                                   bool epOnly) {
    auto* record = new SignatureRecord;
    record->SetTitle(title);
    record->SetSignature(signature);
    record->epOnly = epOnly ? 1 : 0;
    record->number = ++recordCounter_;
    // A negative result means the store did not take the record, so it is deleted here and its
    // number is given back for the next one. After success the store holds it, and callers must
    // not delete the returned pointer.
    if (store_.Add(record) < 0) {
        delete record;
        --recordCounter_;
        return nullptr;
    }
    return record;
}

// Flattens each record to number|epOnly|title|signature|comment, such as "1|0|Name|60 E8|" without
// a comment, so whole stores compare as lists of strings.
std::vector<std::string> StoreRows(const SignatureStore& store) {
    std::vector<std::string> rows;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& r = *store.GetAt(i);
        rows.push_back(std::to_string(r.number) + "|" + std::to_string(r.epOnly) + "|" +
                       std::string(r.Title()) + "|" + std::string(r.Signature()) + "|" +
                       std::string(r.Comment()));
    }
    return rows;
}
