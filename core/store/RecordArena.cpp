#include "store/RecordArena.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "files/HugePageMemory.h"

namespace {

#ifdef RUVO_ADDRESS_SANITIZER

// Under AddressSanitizer every block is its own allocation, so that a read
// past a record's texts is caught rather than landing in its neighbour.
void* AllocateBlock(std::size_t size, std::size_t) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void ReleaseBlock(void* block) noexcept {
    std::free(block);
}

std::size_t HeldBytes() {
    return 0;
}

#else

using RecordArena::kChunkSize;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t RoundUp(std::size_t value, std::size_t step) {
    return (value + step - 1) / step * step;
}

// Chunks are mapped at a multiple of their size, so a block finds its
// chunk's header by clearing the low bits of its address. A block too large
// for a shared chunk gets a chunk of its own, starting within its first
// kChunkSize bytes.
struct ChunkHeader {
    explicit ChunkHeader(std::size_t mapped) : bytes(mapped) {}
    std::size_t bytes;
    // Bytes at its end already given back to the system (GiveBackRest).
    std::size_t givenBack = 0;
    // Blocks still out, plus one while the chunk is some thread's current one.
    std::atomic<std::size_t> live{1};
};

constexpr std::size_t kHeaderSize = RoundUp(sizeof(ChunkHeader), kAlignment);

// Bytes of the chunks that hold blocks.
std::atomic<std::size_t> usedBytes{0};

// Emptied chunks of the common size are kept for the next ones, up to a
// bound, as the heap keeps freed memory: a database read again after its
// store was freed finds its pages ready instead of faulting them in anew.
class SpareChunks {
public:
    static constexpr std::size_t kMax = 64;

    ChunkHeader* Take() {
        const std::lock_guard lock(mutex_);
        if (count_ == 0) {
            return nullptr;
        }
        return spares_[--count_];
    }

    bool Keep(ChunkHeader* chunk) {
        const std::lock_guard lock(mutex_);
        if (count_ == kMax) {
            return false;
        }
        spares_[count_++] = chunk;
        return true;
    }

private:
    std::mutex mutex_;
    std::array<ChunkHeader*, kMax> spares_{};
    std::size_t count_ = 0;
};

// Never destroyed: records in static storage may be freed after it would be.
SpareChunks& Spares() {
    static auto* const spares = new SpareChunks;
    return *spares;
}

ChunkHeader* MapChunk(std::size_t bytes) {
    void* chunk = HugePageMemory::Map(bytes);
    // A chunk is filled from its start, so its pages are all wanted; asked
    // for at once they cost far less than one fault each. A hint.
    ::madvise(chunk, bytes, MADV_POPULATE_WRITE);
    return static_cast<ChunkHeader*>(chunk);
}

ChunkHeader* NewChunk(std::size_t bytes) {
    bytes = RoundUp(bytes, kChunkSize);
    void* memory = bytes == kChunkSize ? Spares().Take() : nullptr;
    if (memory == nullptr) {
        memory = MapChunk(bytes);
    }
    usedBytes.fetch_add(bytes, std::memory_order_relaxed);
    return new (memory) ChunkHeader(bytes);
}

void Unref(ChunkHeader* chunk) noexcept {
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::size_t bytes = chunk->bytes;
        const std::size_t held = bytes - chunk->givenBack;
        // A chunk whose tail went back has lost its pages there (and its
        // huge page): kept, it would fault them in anew a 4 KiB page at a time.
        const bool whole = chunk->givenBack == 0;
        chunk->~ChunkHeader();
        usedBytes.fetch_sub(held, std::memory_order_relaxed);
        if (bytes != kChunkSize || !whole || !Spares().Keep(chunk)) {
            HugePageMemory::Unmap(chunk, bytes);
        }
    }
}

ChunkHeader* ChunkOf(void* block) {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) &
                                          ~(std::uintptr_t{kChunkSize} - 1));
}

// The chunk a thread cuts its blocks from.
class CurrentChunk {
public:
    CurrentChunk() = default;
    CurrentChunk(const CurrentChunk&) = delete;
    CurrentChunk& operator=(const CurrentChunk&) = delete;
    // The thread ends: no more blocks come from its chunk, whose pages past
    // the last block go back to the system. A read on many threads leaves
    // one such chunk a thread, which would otherwise stay whole.
    ~CurrentChunk() {
        if (chunk_ != nullptr) {
            GiveBackRest();
            Unref(chunk_);
        }
    }

    void* Take(std::size_t size, std::size_t alignment) {
        size = std::max<std::size_t>(size, 1);
        // Sizes whose chunk would not fit in a size_t are refused whole.
        if (size > SIZE_MAX - kHeaderSize - 2 * kChunkSize) {
            throw std::bad_alloc();
        }
        if (size > kChunkSize / 8) {
            ChunkHeader* own = NewChunk(kHeaderSize + size);
            return reinterpret_cast<char*>(own) + kHeaderSize;
        }
        used_ = RoundUp(used_, alignment);
        if (chunk_ == nullptr || used_ > kChunkSize || kChunkSize - used_ < size) {
            ChunkHeader* fresh = NewChunk(kChunkSize);
            if (chunk_ != nullptr) {
                Unref(chunk_);
            }
            chunk_ = fresh;
            used_ = kHeaderSize;
        }
        chunk_->live.fetch_add(1, std::memory_order_relaxed);
        void* block = reinterpret_cast<char*>(chunk_) + used_;
        used_ += size;
        return block;
    }

private:
    void GiveBackRest() noexcept {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t from = RoundUp(used_, page);
        if (from < kChunkSize && ::madvise(reinterpret_cast<char*>(chunk_) + from,
                                           kChunkSize - from, MADV_DONTNEED) == 0) {
            chunk_->givenBack = kChunkSize - from;
            usedBytes.fetch_sub(chunk_->givenBack, std::memory_order_relaxed);
        }
    }

    ChunkHeader* chunk_ = nullptr;
    std::size_t used_ = 0;
};

void* AllocateBlock(std::size_t size, std::size_t alignment) {
    thread_local CurrentChunk current;
    return current.Take(size, alignment);
}

void ReleaseBlock(void* block) noexcept {
    Unref(ChunkOf(block));
}

std::size_t HeldBytes() {
    return usedBytes.load(std::memory_order_relaxed);
}

#endif

}  // namespace

namespace RecordArena {

void* Allocate(std::size_t size, std::size_t alignment) {
    return AllocateBlock(size, alignment);
}

void Release(void* block) noexcept {
    if (block != nullptr) {
        ReleaseBlock(block);
    }
}

std::size_t ChunkBytes() {
    return HeldBytes();
}

}  // namespace RecordArena
