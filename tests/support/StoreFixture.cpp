#include "support/StoreFixture.h"

StoreFixture::StoreFixture() {
    store_.ownsElements = true;
    ResetStore(store_);
}

DatabaseReadResult StoreFixture::Load(std::string_view content, const std::string& name) {
    WriteFile(dir_.File(name), content);
    return ReadPath(dir_.File(name));
}

DatabaseReadResult StoreFixture::ReadPath(const std::string& path) {
    return ReadDatabase(path, store_, recordCounter_);
}

SignatureRecord* StoreFixture::Add(std::string_view title, std::string_view signature,
                                   bool epOnly) {
    auto* record = new SignatureRecord;
    record->SetTitle(title);
    record->SetSignature(signature);
    record->epOnly = epOnly ? 1 : 0;
    record->number = ++recordCounter_;
    if (store_.Add(record) < 0) {
        delete record;
        --recordCounter_;
        return nullptr;
    }
    return record;
}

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
