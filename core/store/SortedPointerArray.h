#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "store/PointerArray.h"

// Keeps its elements in the order of the callback (binary search) and, while
// `unique` is set, refuses an element equal to one it already holds.
template <class T>
class CSortedPointerArray : public CPointerArray<T> {
    using Base = CPointerArray<T>;

public:
    bool LoadHeader() override { return Base::LoadHeader() && ReadFlag(this->fileHandle_, unique); }

    bool StoreHeader() override {
        return Base::StoreHeader() && WriteFlag(this->fileHandle_, unique);
    }

    int Find(const T* element) const override {
        if (this->compare_ == nullptr) {
            return -1;
        }
        if (this->count_ < kBinaryFindFrom) {
            return Base::Find(element);
        }
        int position = 0;
        const T* found = FindKey(element, &position);
        if (found == element) {
            return position;
        }
        if (found == nullptr || unique) {
            return -1;
        }
        // Equal neighbours may hide the pointer: narrow down the end of their run.
        int lo = position;
        int hi = this->count_ - 1;
        while (lo < hi - kBinaryFindFrom) {
            const int mid = lo + (hi - lo) / 2;
            if (this->compare_(&this->slots_[mid], &element) > 0) {
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        for (int i = position + 1; i <= hi; ++i) {
            if (this->slots_[i] == element) {
                return i;
            }
        }
        return -1;
    }

    int Add(T* element) override {
        if (this->compare_ == nullptr) {
            return -1;
        }
        int position = 0;
        if (FindKey(element, &position) != nullptr && unique) {
            return -1;
        }
        return this->InsertAt(position, element) ? position : -1;
    }

    T* FindKey(const T* key, int* position) const override {
        if (this->compare_ == nullptr) {
            return nullptr;
        }
        int lo = 0;
        int hi = this->count_ - 1;
        bool found = false;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            const int c = this->compare_(&this->slots_[mid], &key);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    if (unique) {
                        lo = mid;
                    }
                }
            }
        }
        if (position != nullptr) {
            *position = lo;
        }
        return found ? this->slots_[lo] : nullptr;
    }

    // Inserts `elements` (given in the order they would have been added) with
    // one merge pass: the result is what Add of each in turn gives when none of
    // them is refused, so the caller must have weeded out duplicates already.
    // False, and nothing changed, without a callback or when storage cannot grow.
    bool AddSequence(std::vector<T*>& elements) {
        if (this->compare_ == nullptr) {
            return false;
        }
        // Add places a newcomer before the elements equal to it, so among equal
        // newcomers the last added comes first.
        const PointerCompareFn compare = this->compare_;
        std::reverse(elements.begin(), elements.end());
        std::stable_sort(elements.begin(), elements.end(),
                         [compare](const T* a, const T* b) { return compare(&a, &b) < 0; });
        return AddSortedSequence(elements);
    }

    // AddSequence for elements already in the order they take among
    // themselves (equal ones last added first).
    bool AddSortedSequence(std::span<T* const> elements) {
        if (this->compare_ == nullptr) {
            return false;
        }
        if (elements.empty()) {
            return true;
        }
        if (elements.size() > static_cast<std::size_t>(INT32_MAX - this->count_)) {
            return false;
        }
        const int total = this->count_ + static_cast<int>(elements.size());
        const int capacity = this->CapacityFor(total);
        if (capacity < 0 || !this->SetCapacity(capacity)) {
            return false;
        }
        const PointerCompareFn compare = this->compare_;
        int held = this->count_ - 1;
        int added = static_cast<int>(elements.size()) - 1;
        for (int out = total - 1; added >= 0; --out) {
            if (held >= 0 && compare(&this->slots_[held], &elements[added]) >= 0) {
                this->slots_[out] = this->slots_[held--];
            } else {
                this->slots_[out] = elements[added--];
            }
        }
        this->count_ = total;
        return true;
    }

    bool unique = true;

private:
    static constexpr int kBinaryFindFrom = 64;
};
