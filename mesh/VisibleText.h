#pragma once
// Text that came from inside a file, made safe to print to a terminal: a model may name
// its textures, materials and animations with any bytes, and an escape sequence among
// them would reach the user's terminal as a command (a title, a cleared screen, colours,
// on some terminals input). The C0 controls but tab and line feed, DEL and the C1 controls
// in UTF-8 are shown as \xHH for each of their bytes; everything else is kept as it is.

#include <string>
#include <string_view>

std::string VisibleText(std::string_view text);
