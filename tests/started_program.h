#pragma once
// What a program that this process starts gets from it: the files its descriptors name. The
// program is started as a host starts one, by fork and exec, so it inherits every descriptor
// that is not closed on exec.
#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The targets of the started shell's descriptors, one an entry ("pipe:[...]" for its output,
// a path for a file); empty when the program could not be started or listed nothing.
inline std::vector<std::string> DescriptorsOfAStartedProgram() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (child == 0) {
        // dup2 leaves the copy open across exec.
        if (::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::vector<std::string> targets;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) targets.push_back(line);
    return targets;
}

// The first of the started program's descriptors whose target holds the text; empty when none.
inline std::string StartedProgramHolds(const std::string& text) {
    for (const std::string& target : DescriptorsOfAStartedProgram())
        if (target.find(text) != std::string::npos) return target;
    return {};
}
