// MazeMessages.h: the texts of the maze presentation's log lines, fatal reports and script errors.
#pragma once

#include <cstdio>
#include <string>

namespace tw::maze_messages {

// check(): the log line, then the fatal report.
inline std::string column_out_of_range(int actual, int max) {
    return "Column out of range - actual=" + std::to_string(actual) + " max=" + std::to_string(max);
}
inline std::string line_out_of_range(int actual, int max) {
    return "Line out of range - actual=" + std::to_string(actual) + " max=" + std::to_string(max);
}
inline constexpr const char* check_failed = "PresentationMaze::check";
// A script's own call on such a cell: a Lua error with the text and the function's name.
inline std::string refused_cell(const char* function, const std::string& range_error) {
    return std::string(function) + ": " + range_error;
}

// Cells addressed outside the 200 x 500 grid (std::out_of_range, a Lua error in the calling script).
inline std::string outside_grid(int line, int column) {
    return "cell (" + std::to_string(line) + ", " + std::to_string(column) +
           ") is outside the maze grid (lines 0 to 199, columns 0 to 499)";
}
inline std::string not_simple_colour(int colour) {
    return "simple colour " + std::to_string(colour) + " is outside 0 to 21";
}
inline constexpr const char* coordinates_not_finite = "line_of_sight needs finite coordinates";
inline constexpr const char* cell_loaded_twice = "a maze cell was loaded twice without deleting its base element";
inline constexpr const char* request_not_usable = "PresentationMaze needs finite, non-negative widths and heights";

// map_transform's tile sets. `kind` is the wall kind as a script wrote it ('wood', 3).
inline std::string missing_tile_set(const std::string& kind, const char* found) {
    return "bad argument #4 to 'map_transform' (wall kind " + kind + " has no tile set: tile_sets[" + kind +
           "] is " + found + ")";
}
inline std::string missing_tile(const std::string& kind, unsigned piece) {
    return "bad argument #4 to 'map_transform' (the tile set of wall kind " + kind + " has no piece " +
           std::to_string(piece) + "; a tile set needs 16, one for each set of neighbours)";
}
// A number as Lua prints it (%.14g).
inline std::string number_text(double n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", n);
    return text;
}

// The click callback raised an error: the fatal report, with the error text.
inline constexpr const char* click_callback_failed = "PresentationMaze click callback failed: %s";

}  // namespace tw::maze_messages
