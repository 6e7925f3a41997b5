// PerformanceCounterTest.cpp: readings of the performance counter and their differences in seconds.
#include "services/PerformanceCounter.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(PerformanceFrequencyCounter, DifferenceOfReadingsInSeconds) {
    const auto frequency = SDL_GetPerformanceFrequency();
    const PerformanceFrequencyCounter start(1000);
    const PerformanceFrequencyCounter later(1000 + 3 * frequency);
    EXPECT_DOUBLE_EQ(later.result_of_subtract_arg(&start), 3.0);
    EXPECT_DOUBLE_EQ(start.result_of_subtract_arg(&start), 0.0);
    EXPECT_DOUBLE_EQ(later.result_of_subtract_arg(nullptr), 0.0);
    // The other counter holding the later reading gives a negative interval, not a wrapped one.
    EXPECT_DOUBLE_EQ(start.result_of_subtract_arg(&later), -3.0);
}

TEST(PerformanceFrequencyCounter, ConstructionAndSetNowTakeTheCurrentReading) {
    const std::uint64_t before = SDL_GetPerformanceCounter();
    PerformanceFrequencyCounter counter;
    EXPECT_GE(counter.reading(), before);
    const PerformanceFrequencyCounter first = counter;
    SDL_Delay(2);
    counter.set_now();
    EXPECT_GT(counter.reading(), first.reading());
    EXPECT_GE(counter.result_of_subtract_arg(&first), 0.002);
}

}  // namespace
