// IntervalTimerTest.cpp: the interval clock and its printing switch, reached from several threads at
// once as Lua thread states can (the thread-sanitizer stage checks that nothing races).
#include "services/ScriptDiagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(IntervalTimer, ThreadsShareOneReferenceWithoutRacing) {
    enable_print_time_since_last_call();
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                EXPECT_GE(get_time_since_last_call(), 0.0);
            }
            print_time_since_last_call("thread: ");
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::string out = testing::internal::GetCapturedStdout();
    int printed = 0;
    for (std::size_t at = out.find("thread: "); at != std::string::npos; at = out.find("thread: ", at + 1)) {
        ++printed;
    }
    EXPECT_EQ(printed, 4) << out;
}

}  // namespace
