#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "files/HugePageMemory.h"
#include "store/HeaderIo.h"

// qsort convention: each argument points at a slot (or a variable) holding an element pointer.
using PointerCompareFn = int (*)(const void*, const void*);

inline constexpr int kNoFileHandle = -1;

// A growable array of element pointers with a pluggable comparison callback.
// It never looks inside an element and never frees one unless ownsElements is set.
template <class T>
class CPointerArray {
public:
    CPointerArray() = default;
    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;

    virtual ~CPointerArray() {
        if (ownsElements) {
            DeleteAll();
        }
        FreeSlots();
    }

    virtual bool LoadHeader() {
        std::int32_t capacity = 0;
        std::int32_t growBy = 0;
        if (!ReadInt32Le(fileHandle_, capacity)) {
            return false;
        }
        if (capacity != 0 && !SetCapacity(capacity)) {
            return false;
        }
        if (!ReadInt32Le(fileHandle_, growBy)) {
            return false;
        }
        growBy_ = growBy;
        return ReadFlag(fileHandle_, ownsElements);
    }

    virtual bool StoreHeader() {
        return WriteInt32Le(fileHandle_, capacity_) && WriteInt32Le(fileHandle_, growBy_) &&
               WriteFlag(fileHandle_, ownsElements);
    }

    // Index of the slot holding this very pointer, or -1.
    virtual int Find(const T* element) const {
        for (int i = 0; i < count_; ++i) {
            if (slots_[i] == element) {
                return i;
            }
        }
        return -1;
    }

    // Index at which the element now stands, or -1 when it was not added.
    virtual int Add(T* element) { return InsertAt(count_, element) ? count_ - 1 : -1; }

    // An element equal to `key` under the callback, or null; `position` may be null.
    virtual T* FindKey(const T* key, int* position) const {
        if (compare_ == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < count_; ++i) {
            if (compare_(&slots_[i], &key) == 0) {
                if (position != nullptr) {
                    *position = i;
                }
                return slots_[i];
            }
        }
        if (position != nullptr) {
            *position = -1;
        }
        return nullptr;
    }

    T* GetAt(int index) const { return (index < 0 || index >= count_) ? nullptr : slots_[index]; }
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetGrowBy() const { return growBy_; }
    void SetGrowBy(int growBy) { growBy_ = growBy; }
    void SetCompare(PointerCompareFn compare) { compare_ = compare; }
    PointerCompareFn GetCompare() const { return compare_; }
    void SetFileHandle(int fd) { fileHandle_ = fd; }

    // Refuses a capacity below the count, which would cut off held elements.
    bool SetCapacity(int capacity) {
        capacity = std::max(capacity, 0);
        if (capacity == capacity_) {
            return true;
        }
        if (capacity < count_) {
            return false;
        }
        // Within the huge pages the slots have, they grow or shrink in place.
        if (slots_ != nullptr && SlotAllocator::SameMemory(static_cast<std::size_t>(capacity_),
                                                           static_cast<std::size_t>(capacity))) {
            capacity_ = capacity;
            return true;
        }
        T** storage = nullptr;
        if (capacity > 0) {
            try {
                storage = SlotAllocator().allocate(static_cast<std::size_t>(capacity));
            } catch (const std::bad_alloc&) {
                return false;
            }
            std::copy_n(slots_, count_, storage);
        }
        FreeSlots();
        slots_ = storage;
        capacity_ = capacity;
        return true;
    }

    bool InsertAt(int index, T* element) {
        if (index < 0 || index > count_) {
            return false;
        }
        if (count_ == capacity_ && !Grow()) {
            return false;
        }
        std::memmove(slots_ + index + 1, slots_ + index,
                     static_cast<std::size_t>(count_ - index) * sizeof(T*));
        slots_[index] = element;
        ++count_;
        return true;
    }

    bool RemoveAt(int index) {
        if (index < 0 || index >= count_) {
            return false;
        }
        std::memmove(slots_ + index, slots_ + index + 1,
                     static_cast<std::size_t>(count_ - index - 1) * sizeof(T*));
        --count_;
        return true;
    }

    bool Remove(const T* element) {
        const int index = Find(element);
        return index >= 0 && RemoveAt(index);
    }

    // Takes the element at `index` out and hands it to the caller, who now
    // owns it; null (and nothing changed) for an index outside the array.
    std::unique_ptr<T> TakeAt(int index) {
        T* element = GetAt(index);
        if (!RemoveAt(index)) {
            return nullptr;
        }
        return std::unique_ptr<T>(element);
    }

    // Finds the element by pointer before freeing it. On a sorted store that
    // refuses duplicates, Find looks the element up by key and gives up when
    // another element with an equal key comes first (the store re-sorted under
    // a key that is not unique, such as a title): take elements out by index
    // with TakeAt there.
    bool Delete(T* element) {
        if (!Remove(element)) {
            return false;
        }
        delete element;
        return true;
    }

    void DeleteAll() {
        for (int i = 0; i < count_; ++i) {
            delete slots_[i];
        }
        count_ = 0;
    }

    void Sort() {
        if (compare_ != nullptr && count_ > 1) {
            std::qsort(slots_, static_cast<std::size_t>(count_), sizeof(T*), compare_);
        }
    }

    // Keeps `compare` from now on and sorts with `sort`, which must give the
    // slots the order a stable sort with `compare` gives them.
    template <class SortFn>
    void SortWith(PointerCompareFn compare, SortFn sort) {
        if (count_ > 1) {
            sort(slots_, static_cast<std::size_t>(count_));
        }
        // Only once the slots are in its order: a sort that fails leaves the old one.
        compare_ = compare;
    }

    bool ownsElements = false;

protected:
    // The capacity that storage growing by growBy slots at a time reaches to hold `needed`
    // elements, or -1 when it cannot get there.
    int CapacityFor(int needed) const {
        if (needed <= capacity_) {
            return capacity_;
        }
        if (growBy_ <= 0) {
            return -1;
        }
        const std::int64_t steps = (std::int64_t{needed} - capacity_ + growBy_ - 1) / growBy_;
        const std::int64_t capacity = capacity_ + steps * growBy_;
        return capacity > INT_MAX ? -1 : static_cast<int>(capacity);
    }

    // A large store's slots come in huge pages: fewer first touches.
    using SlotAllocator = HugePageAllocator<T*>;
    void FreeSlots() noexcept {
        if (slots_ != nullptr) {
            SlotAllocator().deallocate(slots_, static_cast<std::size_t>(capacity_));
        }
    }

    T** slots_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growBy_ = 1;
    int fileHandle_ = kNoFileHandle;
    PointerCompareFn compare_ = nullptr;

private:
    bool Grow() {
        if (growBy_ <= 0) {
            return false;
        }
        const int capacity = CapacityFor(count_ + 1);
        return capacity >= 0 && SetCapacity(capacity);
    }
};
