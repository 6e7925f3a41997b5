// Diagnostics.cpp: fatal reports and the log line.
#include "app/core/Diagnostics.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace tw {
namespace {

// set_main_thread_id stores the id before raising the flag, and both are sequentially consistent
// atomics, so a thread that sees the flag also sees the id.
std::atomic<std::uint64_t> g_main_thread_id{0};
// Until the flag is set, in_main_thread is false whatever SDL_ThreadID returns, so no box is
// shown.
std::atomic<bool> g_main_thread_recorded{false};

[[noreturn]] void report_and_exit(const char* title, const std::string& text, int status) {
    // Everything is flushed by hand because std::_Exit runs no atexit handlers, destructors or
    // stream flushes.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    // Other threads only print and exit; the box appears only on the recorded main thread.
    if (in_main_thread() && message_box_wanted()) {
        // Fails fast without a windowing system; otherwise waits until someone closes it.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message_box_text(text).c_str(), nullptr);
    }
    std::_Exit(status);
}

}  // namespace

bool message_box_wanted() {
    const char* value = std::getenv(no_message_box_variable);
    return value == nullptr || value[0] == '\0' || std::strcmp(value, "0") == 0;
}

std::string message_box_text(std::string_view report) {
    std::string text;
    text.reserve(report.size());
    for (char c : report) {
        if (c == '\t') {
            text += "    ";
        } else {
            text += c;
        }
    }
    return text;
}

void set_main_thread_id(std::uint64_t id) {
    g_main_thread_id = id;
    g_main_thread_recorded = true;
}

std::uint64_t main_thread_id() { return g_main_thread_id; }

bool in_main_thread() { return g_main_thread_recorded && SDL_ThreadID() == g_main_thread_id; }

std::string format_fatal_message(const char* format, std::va_list args) {
    char buffer[fatal_message_capacity];
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    // A formatting error gives an empty string, so the report is then a bare newline.
    if (written < 0) {
        return {};
    }
    return std::string(buffer);
}

}  // namespace tw

void fatal_error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The arguments are released before reporting because report_and_exit never returns.
    std::string text = tw::format_fatal_message(format, args);
    va_end(args);
    tw::report_and_exit("Fatal Error - QUIT", text, tw::fatal_exit_status);
}

void fatal_sdl_error(const char* message, int status) {
    std::string text = std::string(message) + " '" + SDL_GetError() + "'";
    tw::report_and_exit("SDL Fatal Error - QUIT", text, status);
}

void log_message(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // vsnprintf consumes a va_list, so the measuring pass runs on a copy and args stays usable for
    // the real write.
    std::va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    // One byte more for the terminating zero, which fwrite then leaves out of the output.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    std::fwrite(buffer.data(), 1, static_cast<std::size_t>(length), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
