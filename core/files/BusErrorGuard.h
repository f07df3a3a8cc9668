#pragma once

#include <functional>

// Reading a mapped file that shrinks under the mapping (truncated by another
// process, or an I/O error of its file system) raises SIGBUS, which would end
// the process. While a guard is alive, SIGBUS on a thread running Run only
// ends that Run. Guards may overlap (a scan and a Make at once): the first
// one takes the signal, the last one gives it back.
class BusErrorGuard {
public:
    BusErrorGuard();
    BusErrorGuard(const BusErrorGuard&) = delete;
    BusErrorGuard& operator=(const BusErrorGuard&) = delete;
    ~BusErrorGuard();

    // Runs `read`; false when it was cut short by SIGBUS. `read` must hold no
    // resource that needs releasing at the moment it touches the mapping.
    static bool Run(const std::function<void()>& read);
};
