#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// A whole file of untrusted bytes mapped read-only. Any size the address
// space holds; an empty file maps to no bytes; a FIFO, a device or a folder
// is told apart from a file that could not be read, and never blocks the
// open. Reads go through Read, so a file cut short under the mapping ends the
// read instead of the process.
class FileMapping {
public:
    enum class Outcome { Mapped, NotRegular, Failed };

    FileMapping() = default;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    // Closes what is open first. After Failed, Error() holds the errno.
    Outcome Open(const std::string& path);
    // False when the view could not be unmapped; it then stays open.
    bool Close();

    bool IsOpen() const { return open_; }
    std::span<const std::uint8_t> Bytes() const { return {view_, size_}; }
    std::uint64_t Size() const { return size_; }
    int Error() const { return error_; }

    // The bytes will be read once from the start to the end.
    void AdviseSequential() const;

    // Runs `read`, which may touch Bytes(); false when the file shrank under
    // the mapping or its storage failed while it read. `read` must hold no
    // resource that needs releasing at the moment it touches the bytes.
    static bool Read(const std::function<void()>& read);

private:
    const std::uint8_t* view_ = nullptr;
    std::size_t size_ = 0;
    int error_ = 0;
    bool open_ = false;
};
