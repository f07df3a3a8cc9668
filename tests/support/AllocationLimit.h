#pragma once

#include <cstddef>

// While an object of this class lives, every operator new of the process
// (on any thread) of at least `fromSize` bytes after the first `allowed` such
// ones throws std::bad_alloc, as when memory runs out part-way. Only one may
// live at a time.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t allowed, std::size_t fromSize = 0);
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit();

    // Whether an allocation was refused.
    bool Refused() const;
};
