#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with arguments in a folder, with standard input empty, and
// collects what it writes. A program still running after `timeoutSeconds` is
// killed (status -1).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, int timeoutSeconds = 120);

// Starts a program in the background; its process id, or -1.
int StartProcess(const std::string& program, const std::string& folder);
