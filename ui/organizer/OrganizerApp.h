#pragma once

#include <memory>
#include <string>

class SingleInstanceLock;

// Starts the organizer: one copy at a time, the main dialog run modally.
class COrganizerApp {
public:
    // `lockName` names the lock that keeps a second copy out.
    explicit COrganizerApp(std::string lockName);
    ~COrganizerApp();

    // False, always: the application ends when the main dialog does (or at
    // once when another copy runs).
    bool InitInstance();
    int ExitInstance();
    // InitInstance then ExitInstance; the process's exit status.
    int Run();

private:
    std::string lockName_;
    std::unique_ptr<SingleInstanceLock> instanceLock_;
};
