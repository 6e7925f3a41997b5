// Diagnostics.h: the engine's one policy for errors it cannot recover from, and its log line.
// A fatal report writes the text to standard output, shows a message box (main thread only) and ends
// the process; nothing unwinds. The text is out before the box, so a launcher, a log or a test harness
// has it while the box waits for someone to click OK; TARNWICK_NO_MESSAGE_BOX=1 leaves the box out.
// The log line is one flushed line on standard output.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace tw {

inline constexpr int fatal_exit_status = 43;
inline constexpr int fatal_sdl_exit_status = 42;
inline constexpr std::size_t fatal_message_capacity = 2047;  // bytes, the terminating zero included

// The thread that may show message boxes; recorded by main() before anything else is created.
void set_main_thread_id(std::uint64_t id);
std::uint64_t main_thread_id();
bool in_main_thread();

// printf-style formatting into a 2047-byte buffer: at most 2046 characters survive.
std::string format_fatal_message(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

// Set to anything but "" or "0", fatal reports show no message box: for launchers and tests.
inline constexpr const char* no_message_box_variable = "TARNWICK_NO_MESSAGE_BOX";
bool message_box_wanted();
// The report as the box shows it: a box draws a tab as a stray glyph, so each becomes four spaces.
std::string message_box_text(std::string_view report);

}  // namespace tw

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message, a blank, and SDL_GetError() between apostrophes; ends with the given status.
[[noreturn]] void fatal_sdl_error(const char* message, int status = tw::fatal_sdl_exit_status);
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
