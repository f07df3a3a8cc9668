#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Makes `count` texts, the parts of one whole, on up to `threads` threads of
// their own (`make(part, text)` appends part `part` to an empty `text`), and
// gives each to `take` on this thread, in part order, as soon as it and
// those before it are made. The threads run at most two parts each ahead of
// `take`, so only those texts are held, in buffers used again and again.
// With one thread, or where none can start, this thread makes each part in
// turn itself. What `make` or `take` throws is thrown here once the threads
// are done; the parts before it are taken, none after it.
template <class Make, class Take>
void MakeInOrder(std::size_t count, unsigned threads, const Make& make, const Take& take) {
    struct Slot {
        std::string text;
        bool made = false;
    };
    const std::size_t ahead = 2 * static_cast<std::size_t>(threads);
    std::vector<Slot> slots(threads > 1 && count > 1 ? ahead : 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;   // the next part a thread takes up
    std::size_t taken = 0;  // the parts given to `take`
    bool over = false;
    // The first part whose making failed; every part before it is still
    // made and taken, as this thread alone would have.
    std::size_t failedAt = count;
    std::exception_ptr failure;
    const auto work = [&] {
        for (;;) {
            std::size_t part = 0;
            {
                std::unique_lock lock(mutex);
                // A part's slot is free once the part `ahead` before it is taken.
                changed.wait(lock, [&] {
                    return over || next >= std::min(count, failedAt) || next < taken + ahead;
                });
                if (over || next >= std::min(count, failedAt)) {
                    return;
                }
                part = next++;
            }
            Slot& slot = slots[part % ahead];
            try {
                slot.text.clear();
                make(part, slot.text);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (part < failedAt) {
                    failedAt = part;
                    failure = std::current_exception();
                }
                changed.notify_all();
                return;
            }
            {
                const std::lock_guard lock(mutex);
                slot.made = true;
            }
            changed.notify_all();
        }
    };
    const auto end = [&] {
        const std::lock_guard lock(mutex);
        over = true;
        changed.notify_all();
    };
    std::vector<std::jthread> workers;
    if (!slots.empty()) {
        try {
            workers.reserve(threads);
            for (unsigned t = 0; t < threads; ++t) {
                workers.emplace_back(work);
            }
        } catch (const std::exception&) {
            // No more threads (a limit on processes, or memory): those started make every part.
        }
    }
    if (workers.empty()) {
        std::string text;
        for (std::size_t part = 0; part < count; ++part) {
            text.clear();
            make(part, text);
            take(std::string_view(text));
        }
        return;
    }
    try {
        for (std::size_t part = 0; part < count; ++part) {
            Slot& slot = slots[part % ahead];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slot.made || part >= failedAt; });
                if (!slot.made) {
                    break;
                }
            }
            take(std::string_view(slot.text));
            {
                const std::lock_guard lock(mutex);
                slot.made = false;
                taken = part + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        end();
        throw;
    }
    end();
    workers.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
