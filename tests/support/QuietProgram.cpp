/*
 * Forks and runs a program with both output streams sent to /dev/null, without waiting for it to
 * end.
 */
#include "QuietProgram.h"

#include <fcntl.h>
#include <unistd.h>

pid_t StartQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& a : argv)
        pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(pointers[0], pointers.data());
        // Reached only when execvp fails; _exit skips the exit handlers inherited from the parent.
        _exit(127);
    }
    return child;
}
