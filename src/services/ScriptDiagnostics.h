// ScriptDiagnostics.h: the small services scripts use while they look into a game: a message line,
// seeding the C random generator, and the interval clock with its optional printing. The clock is one
// for the process and may be read from Lua thread states at once.
#pragma once

#include <string_view>

void debugMessage(std::string_view text);
void initialise_random_seed();
// Seconds since the previous call anywhere in the process; 0 on the first.
double get_time_since_last_call();
// Logs the prefix and the interval in milliseconds once printing was enabled; otherwise does nothing
// (the clock is not read).
void print_time_since_last_call(std::string_view prefix);
void enable_print_time_since_last_call();
