// What the X server shows, read without the X headers' macros reaching the tests.
#pragma once

#include <cstddef>

// How many different colours the root window of the X display shows; 0 without a display.
std::size_t ColoursOnDisplay();
