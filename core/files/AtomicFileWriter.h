#pragma once

#include <string>
#include <string_view>

#include "files/BufferedFileWriter.h"
#include "files/UniqueFd.h"
#include "files/WriteTarget.h"

// Writes a file in full or not at all. Links are followed to the file they
// name. A regular file (or a new one) is replaced: the text goes to a
// temporary file in its folder, which Commit syncs and renames over it, then
// flushes the folder, so until then, and whenever anything fails, the old
// file stays as it was, and once Commit succeeds the new one survives a power
// cut; it keeps its mode, and its owner and group where the process may set
// them. An existing file this process may not write is refused. A device or
// FIFO is written in place; a descriptor this process has open (/dev/stdout)
// is written through. Should the folder fail to flush after the rename,
// Commit fails with the new file already in place.
//
// Every failure returns false with errno set to the system's reason, which
// Error() also keeps.
class AtomicFileWriter {
public:
    // Where the text waits for Commit: an unnamed file, which nothing can leave
    // behind (a named one where the file system cannot make it), or a hidden
    // file named ".ruvo-<hash of the name>-XXXXXX", whose leftovers (of any
    // name, once no writer holds them) the next writer in the folder removes.
    enum class Staging { Unnamed, Named };
    // Whether the target's links are followed (a path the user named) or a
    // link at the target is replaced as any other file would be (a name the
    // program chose, where anyone who may write the folder could plant one).
    enum class Links { Follow, Replace };

    explicit AtomicFileWriter(std::string target, Links links = Links::Follow,
                              Staging staging = Staging::Unnamed);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool Open();
    void Write(std::string_view text) { out_.Write(text); }
    // Does everything that can fail for want of room or through the disk, so
    // that Commit has only the rename left.
    bool Prepare();
    bool Commit();
    // The errno of the first failure, 0 when none.
    int Error() const { return error_; }

private:
    bool OpenReplacement();
    bool Fail(int error);
    void Discard();

    std::string path_;
    Links links_;
    Staging staging_;
    WriteTarget target_;
    UniqueFd folder_;
    std::string prefix_;
    // The temporary file's name in the folder; empty while it has none.
    std::string temporary_;
    BufferedFileWriter out_;
    bool prepared_ = false;
    int error_ = 0;
};
