#pragma once

#include <string>

// A named lock held for the life of the process: an abstract-namespace
// socket of the user's, so the system releases it when the process dies in
// any way. A second holder of the same name fails.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

    bool IsHeld() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};
