// TimersTest.cpp: polled one-shot and repeating timers over SDL's timer thread.
#include "concurrency/Timers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class Timers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_TIMER); }

    static void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Polls until the timer reports expiry; false after a generous limit.
    static bool expires(OneShotTimer& timer) {
        for (int waited = 0; waited < 5000; waited += 5) {
            if (timer.is_expired()) {
                return true;
            }
            sleep_ms(5);
        }
        return false;
    }
};

TEST_F(Timers, NeverStartedOneShotIsNotExpired) {
    OneShotTimer timer;
    EXPECT_FALSE(timer.is_expired());
}

TEST_F(Timers, OneShotExpiresAfterItsTimeAndStaysExpired) {
    OneShotTimer timer;
    auto start = std::chrono::steady_clock::now();
    timer.start(50);
    EXPECT_FALSE(timer.is_expired());
    ASSERT_TRUE(expires(timer));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    sleep_ms(20);
    EXPECT_TRUE(timer.is_expired());
}

TEST_F(Timers, ExpiredOneShotRestarts) {
    OneShotTimer timer;
    timer.start(10);
    ASSERT_TRUE(expires(timer));
    timer.start(30);  // SDL has already dropped the first timer: not an error
    EXPECT_FALSE(timer.is_expired());
    EXPECT_TRUE(expires(timer));
}

// SDL reuses the record of a finished one-shot timer; restarting the old one must not cancel another.
TEST_F(Timers, RestartingAnExpiredOneShotLeavesOtherTimersAlone) {
    OneShotTimer first;
    first.start(5);
    ASSERT_TRUE(expires(first));
    OneShotTimer second;
    second.start(30);
    first.start(1000);
    EXPECT_TRUE(expires(second));
}

TEST_F(Timers, RestartedOneShotIgnoresItsCancelledSchedule) {
    OneShotTimer timer;
    timer.start(20);
    timer.start(200);
    sleep_ms(60);
    EXPECT_FALSE(timer.is_expired());
}

TEST_F(Timers, RepeatingTimerPolledLessOftenReportsOncePerPoll) {
    RepeatingTimer timer;
    EXPECT_FALSE(timer.test_and_clear());
    timer.start(10);
    for (int poll = 0; poll < 3; ++poll) {
        sleep_ms(100);
        EXPECT_TRUE(timer.test_and_clear());
        EXPECT_FALSE(timer.test_and_clear()) << "ten periods are reported as one";
    }
}

TEST_F(Timers, TimersDestroyedWhileTheirCallbacksFireLeaveNothingBehind) {
    for (int i = 0; i < 200; ++i) {
        auto repeating = std::make_unique<RepeatingTimer>();
        repeating->start(1);
        auto one_shot = std::make_unique<OneShotTimer>();
        one_shot->start(1);
        if (i % 2 == 0) {
            sleep_ms(1);
        }
    }
    // Timers made now take the memory of the destroyed ones: no late callback may raise their flags.
    std::vector<std::unique_ptr<RepeatingTimer>> repeating;
    std::vector<std::unique_ptr<OneShotTimer>> one_shot;
    for (int i = 0; i < 50; ++i) {
        repeating.push_back(std::make_unique<RepeatingTimer>());
        repeating.back()->start(60'000);
        one_shot.push_back(std::make_unique<OneShotTimer>());
        one_shot.back()->start(60'000);
    }
    sleep_ms(30);
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(repeating[static_cast<std::size_t>(i)]->test_and_clear()) << i;
        EXPECT_FALSE(one_shot[static_cast<std::size_t>(i)]->is_expired()) << i;
    }
}

}  // namespace
