// ScriptDiagnostics.cpp: the message line, the random seed and the interval clock for scripts.
#include "services/ScriptDiagnostics.h"

#include "app/core/Diagnostics.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace tw {
namespace {

// Shared by every caller; Lua thread states have the interval functions too, so both are atomic.
using interval_clock = std::chrono::steady_clock;
constexpr interval_clock::rep interval_unset = std::numeric_limits<interval_clock::rep>::min();
std::atomic<interval_clock::rep> g_interval_reference{interval_unset};  // ticks since the clock's epoch
std::atomic<bool> g_interval_printing{false};

}  // namespace
}  // namespace tw

void debugMessage(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void initialise_random_seed() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

double get_time_since_last_call() {
    using tw::interval_clock;
    interval_clock::rep now = interval_clock::now().time_since_epoch().count();
    interval_clock::rep reference = tw::g_interval_reference.load();
    // Only ever forward: a thread that read the clock earlier never moves the reference back.
    while (reference < now && !tw::g_interval_reference.compare_exchange_weak(reference, now)) {
    }
    if (reference == tw::interval_unset || reference > now) {
        reference = now;  // the first call starts the clock; a later call elsewhere leaves 0 here
    }
    return std::chrono::duration<double>(interval_clock::duration(now - reference)).count();
}

void print_time_since_last_call(std::string_view prefix) {
    if (!tw::g_interval_printing) {
        return;
    }
    double ms = get_time_since_last_call() * 1000.0;
    log_message("%.*s%.4f ms\n", static_cast<int>(prefix.size()), prefix.data(), ms);
}

void enable_print_time_since_last_call() { tw::g_interval_printing = true; }
