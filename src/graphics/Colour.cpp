// Colour.cpp: the palette's values; filled once, never changed.
#include "graphics/Colour.h"

namespace tw {

// With std::array, a longer list fails to compile, and a shorter one leaves the missing trailing
// entries value-initialized. Every alpha is 255. The plain colours use channel level 205 and their
// BRIGHT_ forms use 255. BLACK and BRIGHT_BLACK share (0, 0, 0), so a colour value does not
// identify a single entry.
const std::array<NamedColour, simple_colour_count> palette{{
    {"BLACK", {0, 0, 0, 255}},
    {"BLUE", {0, 0, 205, 255}},
    {"RED", {205, 0, 0, 255}},
    {"MAGENTA", {205, 0, 205, 255}},
    {"GREEN", {0, 205, 0, 255}},
    {"CYAN", {0, 205, 205, 255}},
    {"YELLOW", {205, 205, 0, 255}},
    {"WHITE", {205, 205, 205, 255}},
    {"BRIGHT_BLACK", {0, 0, 0, 255}},
    {"BRIGHT_BLUE", {0, 0, 255, 255}},
    {"BRIGHT_RED", {255, 0, 0, 255}},
    {"BRIGHT_MAGENTA", {255, 0, 255, 255}},
    {"BRIGHT_GREEN", {0, 255, 0, 255}},
    {"BRIGHT_CYAN", {0, 255, 255, 255}},
    {"BRIGHT_YELLOW", {255, 255, 0, 255}},
    {"BRIGHT_WHITE", {255, 255, 255, 255}},
    {"ORANGE", {255, 128, 0, 255}},
    {"BRIGHT_ORANGE", {205, 102, 0, 255}},  // darker than ORANGE, as the palette has always been
    {"X11_PURPLE", {160, 32, 240, 255}},
    {"X11_SADDLE_BROWN", {139, 69, 19, 255}},
    {"X11_PINK", {255, 192, 203, 255}},
    {"X11_DIM_GRAY", {105, 105, 105, 255}},
}};

}  // namespace tw
