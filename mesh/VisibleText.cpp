/*
 * Copies text byte by byte in one pass, writing control bytes as hex escapes and passing the rest
 * through.
 */
#include "VisibleText.h"

#include <cstdio>

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    // Four characters and the terminating NUL: 0x1b becomes \x1b.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

} // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool control = (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f;
        // U+009B, for example, is C2 9B; a C2 that ends the text is kept.
        const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (control) {
            AppendEscaped(out, byte);
        } else if (c1) {
            AppendEscaped(out, byte);
            // Steps past the second byte, so the loop does not copy it again raw.
            AppendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}
