#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// Memory that serves the reads of file after file, grown to the largest, in
// huge pages. Bytes past those asked for are off limits to AddressSanitizer,
// so a read past a file's end is caught as it would be at a buffer's end.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    ~ReadBuffer();

    // Room for `size` bytes, its old contents gone; throws std::bad_alloc.
    std::uint8_t* Reserve(std::size_t size);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

// A whole file of untrusted bytes mapped read-only. Any size the address
// space holds; an empty file maps to no bytes; a FIFO, a device or a folder
// is told apart from a file that could not be read, and never blocks the
// open. Reads go through Read, so a file cut short under the mapping ends the
// read instead of the process.
//
// Given a buffer, a file of up to kReadLimit bytes is read into it instead:
// read once from start to end, the kernel's copy reaches the bytes far
// faster than the first touches of a mapping's pages do. A file that is
// shorter than its size said by the end of that read fails with EIO.
class FileMapping {
public:
    enum class Outcome { Mapped, NotRegular, Failed };

    static constexpr std::size_t kReadLimit = std::size_t{16} << 20;

    FileMapping() = default;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    // Closes what is open first. After Failed, Error() holds the errno.
    // Bytes() stays valid while `buffer` is not used for another file.
    Outcome Open(const std::string& path, ReadBuffer* buffer = nullptr);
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
    // Reads the file into the buffer; false with error_ set when it could not.
    bool ReadInto(int fd, ReadBuffer& buffer);

    const std::uint8_t* view_ = nullptr;
    bool mapped_ = false;
    std::size_t size_ = 0;
    int error_ = 0;
    bool open_ = false;
};
