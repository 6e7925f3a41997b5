// DiagnosticsTest.cpp: the fatal message cut, exit statuses of fatal reports, the message box's text and
// the variable that leaves it out, the log line, and the scripts' interval timer and message line.
#include "app/core/Diagnostics.h"
#include "services/ScriptDiagnostics.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string text = tw::format_fatal_message(fmt, args);
    va_end(args);
    return text;
}

TEST(FatalMessage, IsCutTo2046Characters) {
    std::string long_text(3000, 'x');
    EXPECT_EQ(format("%s", long_text.c_str()), std::string(2046, 'x'));
    EXPECT_EQ(format("%s", std::string(2046, 'y').c_str()).size(), 2046u);
    EXPECT_EQ(format("zari.%s function call given %d parameters but wanted %d", "update", 0, 1),
              "zari.update function call given 0 parameters but wanted 1");
}

TEST(FatalReportDeathTest, ExitsWith43And42) {
    // The main thread is not recorded in this process, so no message box is tried.
    EXPECT_EXIT(fatal_error("broken %d", 7), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(fatal_sdl_error("could not build audio CVT"), testing::ExitedWithCode(42), "");
    EXPECT_EXIT(fatal_sdl_error("texture colour", 3), testing::ExitedWithCode(3), "");
}

TEST(FatalReportDeathTest, FromAnotherThreadOnlyWritesAndExits) {
    EXPECT_EXIT(
        {
            tw::set_main_thread_id(SDL_ThreadID());
            std::thread worker([] { fatal_error("from a worker"); });
            worker.join();
        },
        testing::ExitedWithCode(43), "");
}

TEST(FatalReport, TheBoxShowsTabsAsSpacesAndTheEnvironmentCanLeaveItOut) {
    EXPECT_EQ(tw::message_box_text("main.lua:3: broke\nstack traceback:\n\t[C]: in function 'error'\n\t\tx"),
              "main.lua:3: broke\nstack traceback:\n    [C]: in function 'error'\n        x");
    struct Case {
        const char* value;  // null: not set
        bool box;
    };
    const Case cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            setenv(tw::no_message_box_variable, c.value, 1);
        } else {
            unsetenv(tw::no_message_box_variable);
        }
        EXPECT_EQ(tw::message_box_wanted(), c.box) << (c.value != nullptr ? c.value : "not set");
    }
    unsetenv(tw::no_message_box_variable);
}

TEST(IntervalTimer, PrintingIsOffUntilEnabledAndDoesNotMoveTheReference) {
    get_time_since_last_call();
    SDL_Delay(20);
    testing::internal::CaptureStdout();
    print_time_since_last_call("not printed: ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GE(get_time_since_last_call(), 0.019);  // still measured from before the silent call

    enable_print_time_since_last_call();
    testing::internal::CaptureStdout();
    print_time_since_last_call("frame: ");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("frame: ", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 5), " ms\n\n");  // the format's own line break, then the log line's
}

TEST(LogLine, DebugMessageAndLogMessageWriteOneLine) {
    testing::internal::CaptureStdout();
    debugMessage("");
    debugMessage("100%d verbatim");
    log_message("%s=%d", "x", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n100%d verbatim\nx=5\n");
}

}  // namespace
