#pragma once
// A binary model file held whole, read little-endian at offsets that are each checked
// against its size, so a broken or hostile file fails with a reason and never reads past
// its end.

#include "MeshTypes.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// A regular file's bytes, whole, or nothing when it cannot be opened or read.
std::optional<std::string> ReadModelFile(const std::string& path);

class Bytes {
public:
    // Throws EImportError when the file cannot be read. `format` names it in messages.
    Bytes(const std::string& path, const char* format);

    std::size_t Size() const { return data_.size(); }

    // Throws unless `count` bytes from `at` lie within the file.
    void Need(std::size_t at, std::size_t count, const char* what) const;
    std::int32_t Int32(std::size_t at) const { return Value<std::int32_t>(at); }
    std::int16_t Int16(std::size_t at) const { return Value<std::int16_t>(at); }
    std::uint8_t Byte(std::size_t at) const { return Value<std::uint8_t>(at); }
    float Real(std::size_t at) const { return Value<float>(at); }
    TVertex Vector(std::size_t at) const { return {Real(at), Real(at + 4), Real(at + 8)}; }
    // A fixed-size name field, up to its first NUL.
    std::string Name(std::size_t at, std::size_t length) const;

    // A count at `at`, within 0 .. most.
    std::int32_t Count(std::size_t at, std::int32_t most, const char* what) const;
    // An offset at `at` (relative to `base`), the start of `count` records of `recordSize`
    // bytes that must lie within the file.
    std::size_t Table(std::size_t base, std::size_t at, std::size_t count, std::size_t recordSize,
                      const char* what) const;

private:
    template <class T> T Value(std::size_t at) const {
        Need(at, sizeof(T), "records");
        T v;
        std::memcpy(&v, data_.data() + at, sizeof(T));
        return v;
    }

    std::string data_;
    std::string path_;
    std::string format_;
};
