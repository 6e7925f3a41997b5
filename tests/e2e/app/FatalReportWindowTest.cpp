// FatalReportWindowTest.cpp: a fatal report under a real X display (Xvfb): the text is on standard
// output before the message box waits for a click, and TARNWICK_NO_MESSAGE_BOX=1 ends the game at once.
// The box renders only where X fonts are installed (package xfonts-base); elsewhere SDL gives it up at
// once and the box case has nothing to show.
#include "e2e/support/EngineRunner.h"
#include "e2e/support/VirtualDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using e2e::GameFixture;
using e2e::RunOptions;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

constexpr const char* failing_game = R"(
function zari.load()
    local function deeper() error("the game broke") end
    deeper()  -- the traceback's lines start with tabs
end
)";

// The id of a top-level window with this title on the display, or "". xwininfo reads the box's title,
// which SDL sets as UTF-8 text; xdotool's search does not match such titles.
std::string window_titled(const std::string& display, const std::string& title) {
    const std::string command = "DISPLAY=" + display + " xwininfo -root -children 2>/dev/null";
    struct Closer {
        void operator()(FILE* f) const { pclose(f); }
    };
    std::unique_ptr<FILE, Closer> listing(popen(command.c_str(), "r"));
    char line[512];
    while (listing && std::fgets(line, sizeof line, listing.get()) != nullptr) {
        const std::string text = line;
        if (text.find("\"" + title + "\"") != std::string::npos) {
            const auto start = text.find("0x");
            return start == std::string::npos ? "" : text.substr(start, text.find(' ', start) - start);
        }
    }
    return "";
}

// Whether the process has ended (a zombie not yet collected counts as ended).
bool ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto name_end = text.rfind(')');
    return name_end == std::string::npos || text.size() < name_end + 3 || text[name_end + 2] == 'Z';
}

class FatalReportWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_program("Xvfb") || !e2e::have_program("xdotool") || !e2e::have_program("xwininfo")) {
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo (tools/setup.sh installs them)";
        }
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        game.windowed();
        game.file("scripts/main.lua", failing_game);
    }
    e2e::VirtualDisplay display;
    GameFixture game;
};

TEST_F(FatalReportWindow, WithoutTheBoxTheGameEndsAtOnceWithItsStatus) {
    RunOptions options = e2e::real_window_options(display, game);
    options.env["TARNWICK_NO_MESSAGE_BOX"] = "1";
    options.time_limit = std::chrono::seconds(20);
    const RunResult r = game.run(options);
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("the game broke"));
}

TEST_F(FatalReportWindow, TheReportIsOnStandardOutputWhileTheBoxWaits) {
    RunOptions options = e2e::real_window_options(display, game);
    options.env["TARNWICK_NO_MESSAGE_BOX"] = "0";
    options.time_limit = std::chrono::seconds(30);
    bool looked = false;
    bool box_waited = false;
    bool pressed = false;
    options.on_output = [&](const std::string& out, int pid) {
        if (looked || out.find("in load()") == std::string::npos) {
            return;
        }
        looked = true;
        // The whole report is out. Where the box renders, it now waits: find it while the engine still
        // runs, then press its button.
        for (int tries = 0; tries < 100 && !ended(pid); ++tries) {
            const std::string box = window_titled(display.name(), "Fatal Error - QUIT");
            if (!box.empty()) {
                box_waited = !ended(pid);
                const std::string press = "DISPLAY=" + display.name() + " xdotool key --window " + box + " Return";
                pressed = std::system(press.c_str()) == 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    const RunResult r = game.run(options);
    EXPECT_TRUE(looked) << r.describe();
    if (!box_waited) {
        EXPECT_TRUE(r.exited_with(43)) << r.describe();
        GTEST_SKIP() << "SDL could not show the message box on this X server (no X fonts: package xfonts-base)";
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(r.exited_with(43)) << "the box's button ends the game with its status: " << r.describe();
}

}  // namespace
