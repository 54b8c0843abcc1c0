#pragma once
// PNG pictures that gms wrote, read back as RGBA pixels.

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The pixel at the fractions (0 to 1) of the width and height.
    const std::uint8_t* at(double fx, double fy) const {
        const auto x = static_cast<int>(fx * (width - 1)), y = static_cast<int>(fy * (height - 1));
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// An empty image for a file that is no PNG.
Image ReadPng(const std::string& path);

// The viewer's pink background.
bool IsPink(const std::uint8_t* p);
