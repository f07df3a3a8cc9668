/*
 * Runs programs for tests by fork and exec, either to the end with their output collected or in
 * the background with it thrown away. RunProcess sends the output to files in a temporary folder,
 * polls the child through WaitWithTimeout and reads the files once the child is gone.
 */
#include "support/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

#include <chrono>
#include <thread>

namespace {

// True only when the child ended by itself in time, with status filled in. On timeout the child is
// killed and also reaped, so no zombie stays behind.
bool WaitWithTimeout(pid_t child, int timeoutSeconds, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            return true;
        }
        if (done < 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, int timeoutSeconds) {
    // Files rather than pipes: a child that writes a lot cannot block on a full pipe while this
    // process only waits.
    TempDir capture;
    const std::string outPath = capture.File("out");
    const std::string errPath = capture.File("err");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    // The child leaves by _exit, which skips the exit handlers and buffered output copied from the
    // test process. Status 127 stands for a failed setup or a failed exec.
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The folder is entered before execv, so a relative program path is looked up from there.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    // A failed fork, a timeout and death by a signal all leave the status at -1.
    if (child > 0 && WaitWithTimeout(child, timeoutSeconds, status) && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

// Returns without waiting, so the caller has to end the child and reap it with waitpid. A failed
// exec is not seen here: the caller still gets a valid id.
int StartProcess(const std::string& program, const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_RDWR);
        if (quiet < 0 || ::dup2(quiet, 0) < 0 || ::dup2(quiet, 1) < 0 || ::dup2(quiet, 2) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}
