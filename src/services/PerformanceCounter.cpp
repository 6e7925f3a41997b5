// PerformanceCounter.cpp: readings of SDL's performance counter and their differences in seconds.
#include "services/PerformanceCounter.h"

#include <SDL.h>

PerformanceFrequencyCounter::PerformanceFrequencyCounter() : reading_(SDL_GetPerformanceCounter()) {}

void PerformanceFrequencyCounter::set_now() { reading_ = SDL_GetPerformanceCounter(); }

double PerformanceFrequencyCounter::result_of_subtract_arg(const PerformanceFrequencyCounter* other) const {
    if (other == nullptr) {
        return 0.0;
    }
    // The unsigned difference read as signed: an earlier-minus-later difference comes out as a
    // small negative interval instead of wrapping around to centuries.
    const auto ticks = static_cast<std::int64_t>(reading_ - other->reading_);
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}
