#pragma once
// The program's two kinds of failure. Each carries the text the user sees in the
// error box; the box itself belongs to the application object.

#include <stdexcept>
#include <string>

// Common base: a failure with the user-facing message.
class EProgramError : public std::runtime_error {
public:
    explicit EProgramError(const std::string& message) : std::runtime_error(message) {}
};

// A file could not be opened or read, or held a number that does not convert.
class EInOutError : public EProgramError {
public:
    explicit EInOutError(const std::string& message) : EProgramError(message) {}
};

// Memory for an array, a mesh or a list could not be obtained.
class EOutOfMemory : public EProgramError {
public:
    EOutOfMemory() : EProgramError("Out of memory") {}
};
