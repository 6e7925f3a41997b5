// MazeMessages.h: the texts of the maze presentation's log lines, fatal reports and script errors.
#pragma once

#include <string>

namespace tw::maze_messages {

// check(): the log line, then the fatal report.
inline constexpr const char* column_out_of_range = "Column out of range - actual=%d max=%d";
inline constexpr const char* line_out_of_range = "Line out of range - actual=%d max=%d";
inline constexpr const char* check_failed = "PresentationMaze::check";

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

// The click callback raised an error: the fatal report, with the error text.
inline constexpr const char* click_callback_failed = "PresentationMaze click callback failed: %s";

}  // namespace tw::maze_messages
