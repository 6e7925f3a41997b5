// FrameTimingTest.cpp: pacing sleeps, elapsed time across a tick wrap, the gesture time-out.
#include "app/game/FrameTiming.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(FramePacer, SleepsTheRestOfTheFrameButAtLeastOneMillisecond) {
    struct Case {
        std::uint32_t last_end, now;
        bool fixed;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1000, 1000, false, 10},            // no work: the whole period
        {1000, 1004, false, 6},             // 4 ms of work
        {1000, 1010, false, 1},             // exactly a period of work: still 1 ms
        {1000, 1050, false, 1},             // an overlong frame
        {0xFFFFFFFEu, 3, false, 5},         // the tick wrapped during the frame: 5 ms elapsed
        {1000, 1004, true, 1},              // fixed-delay mode ignores the work done
    };
    for (const Case& c : cases) {
        tw::FramePacer pacer;
        pacer.set_frame_rate(100);
        pacer.last_frame_end = c.last_end;
        EXPECT_EQ(pacer.sleep_ms(c.now, c.fixed), c.expected) << c.last_end << " -> " << c.now;
    }
}

TEST(FramePacer, FrameRatesSetPeriodsByIntegerDivision) {
    tw::FramePacer pacer;
    EXPECT_EQ(pacer.target_fps, 60);
    EXPECT_EQ(pacer.frame_ms, 16);
    EXPECT_EQ(pacer.fixed_delay_ms, 1);

    pacer.set_frame_rate(100);
    EXPECT_EQ(pacer.frame_ms, 10);
    EXPECT_EQ(pacer.fixed_delay_ms, 1);  // the frame rate alone leaves the fixed delay

    pacer.set_test_rate(50);
    EXPECT_EQ(pacer.target_fps, 50);
    EXPECT_EQ(pacer.frame_ms, 20);
    EXPECT_EQ(pacer.fixed_delay_ms, 20);
    EXPECT_EQ(pacer.sleep_ms(0, true), 20u);

    pacer.set_test_rate(3000);  // faster than a millisecond: periods of 0, and the 1 ms minimum holds
    EXPECT_EQ(pacer.frame_ms, 0);
    pacer.last_frame_end = 0;
    EXPECT_EQ(pacer.sleep_ms(0, false), 1u);
}

TEST(FrameClock, FirstFrameIsZeroAndDifferencesSurviveTheTickWrap) {
    tw::FrameClock clock;
    EXPECT_DOUBLE_EQ(clock.elapsed_seconds(0xFFFFFFF0u), 0.0);
    EXPECT_DOUBLE_EQ(clock.elapsed_seconds(0xFFFFFFFAu), 0.010);
    EXPECT_DOUBLE_EQ(clock.elapsed_seconds(4u), 0.010);  // across the wrap
    EXPECT_DOUBLE_EQ(clock.elapsed_seconds(4u), 0.0);
}

}  // namespace
