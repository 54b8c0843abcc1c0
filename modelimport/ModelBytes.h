#pragma once
// A binary model file held whole, read little-endian at offsets that are each checked
// against its size, so a broken or hostile file fails with a reason and never reads past
// its end.

#include "MeshTypes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class Bytes {
public:
    // Throws EImportError when the file cannot be read. `format` names it in messages.
    Bytes(const std::string& path, const char* format);

    std::size_t size() const { return data_.size(); }

    // Throws unless `count` bytes from `at` lie within the file.
    void need(std::size_t at, std::size_t count, const char* what) const;
    std::int32_t int32(std::size_t at) const { return value<std::int32_t>(at); }
    std::int16_t int16(std::size_t at) const { return value<std::int16_t>(at); }
    std::uint8_t byte(std::size_t at) const { return value<std::uint8_t>(at); }
    float real(std::size_t at) const { return value<float>(at); }
    TVertex vector(std::size_t at) const { return {real(at), real(at + 4), real(at + 8)}; }
    // A fixed-size name field, up to its first NUL.
    std::string name(std::size_t at, std::size_t length) const;

    // A count at `at`, within 0 .. most.
    std::int32_t count(std::size_t at, std::int32_t most, const char* what) const;
    // An offset at `at` (relative to `base`), the start of `count` records of `recordSize`
    // bytes that must lie within the file.
    std::size_t table(std::size_t base, std::size_t at, std::size_t count, std::size_t recordSize,
                      const char* what) const;

private:
    template <class T> T value(std::size_t at) const {
        need(at, sizeof(T), "records");
        T v;
        std::memcpy(&v, data_.data() + at, sizeof(T));
        return v;
    }

    std::string data_;
    std::string path_;
    std::string format_;
};
