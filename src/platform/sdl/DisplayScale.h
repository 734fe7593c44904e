// How many window pixels the desktop gives each pixel of the phone.
#pragma once

// GDK_SCALE, else the X resource Xft.dpi in steps of 96 dots per inch, else 1; at most 8. Once
// SDL's video has started.
int DisplayScale();
