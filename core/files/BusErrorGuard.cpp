/*
 * Turns a SIGBUS during Run into a false return. The guards, counted under guardsLock, share one
 * handler for the process, while currentRead is each thread's own jump target. The handler jumps
 * there when it is set and otherwise passes the signal to the action saved in previous.
 */
#include "files/BusErrorGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace {

thread_local sigjmp_buf* currentRead = nullptr;
std::mutex guardsLock;
int guards = 0;
struct sigaction previous {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (currentRead != nullptr) {
        siglongjmp(*currentRead, 1);
    }
    // Not in a guarded read: whatever handled SIGBUS before handles it.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    ::sigaction(SIGBUS, &previous, nullptr);
    ::raise(SIGBUS);
}

}  // namespace

BusErrorGuard::BusErrorGuard() {
    const std::lock_guard lock(guardsLock);
    if (guards++ > 0) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

BusErrorGuard::~BusErrorGuard() {
    const std::lock_guard lock(guardsLock);
    if (--guards == 0) {
        ::sigaction(SIGBUS, &previous, nullptr);
    }
}

bool BusErrorGuard::Run(const std::function<void()>& read) {
    // A Run inside another's read gives the outer one back when it ends.
    sigjmp_buf* const outer = currentRead;
    sigjmp_buf jump;
    // Gives 0 when set and 1 after the handler's jump. The second argument saves the signal mask,
    // so the jump also unblocks SIGBUS, which is blocked while its handler runs.
    if (sigsetjmp(jump, 1) != 0) {
        currentRead = outer;
        return false;
    }
    currentRead = &jump;
    try {
        read();
    } catch (...) {
        currentRead = outer;
        throw;
    }
    currentRead = outer;
    return true;
}
