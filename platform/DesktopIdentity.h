#pragma once
// The program as the desktop knows it: the name of its desktop entry (korveldwarf.desktop),
// which is the window's app id under Wayland and ties its windows to the entry under X11,
// and the window icon, the one the program installs: the PNGs in its own prefix's hicolor
// theme (the build tree has them there too), else the icon theme's "korveldwarf".
// Captions are the windows' own and stay as they are.

// Call once the application object exists, before the first window shows.
void SetDesktopIdentity();
