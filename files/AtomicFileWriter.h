#pragma once

#include <string>
#include <string_view>

#include "files/BufferedFileWriter.h"

// Writes a file in full or not at all: the text goes to a temporary file in
// the target's folder, which Commit syncs and renames over the target. Until
// then, and whenever anything fails, the old file stays as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool Open();
    void Write(std::string_view text) { out_.Write(text); }
    bool Commit();

private:
    void Discard();

    std::string target_;
    std::string temporary_;
    BufferedFileWriter out_;
};
