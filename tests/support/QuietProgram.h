#pragma once
// Another program started with its output and error output thrown away, for the tests
// and benchmarks that time it, measure it or interrupt it.

#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (looked up on PATH when it has no slash) with argv as its arguments and
// returns its process id; a program that cannot be started exits with 127.
pid_t StartQuietly(const std::vector<std::string>& argv);
