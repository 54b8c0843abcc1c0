#pragma once
// File names in the order people number them: runs of digits compare by their value, so
// walk_2.obj comes before walk_10.obj. Equal values compare by their leading zeros, and
// names equal that way by their bytes, so the order is total.

#include <string_view>

bool NaturalLess(std::string_view a, std::string_view b);
