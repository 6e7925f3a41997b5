// RealWindowPointerTest.cpp: a click and a drag from a real X display (Xvfb, driven with xdotool) reach
// a mouse target and the script's mouse functions of the running engine.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb server on a display of its own for the test's lifetime.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int n = 40 + getpid() % 400, tries = 0; tries < 20 && pid_ <= 0; ++n, ++tries) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            const std::string display = ":" + std::to_string(n);
            pid_t pid = fork();
            if (pid == 0) {
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int waited = 0; waited < 100 && !std::filesystem::exists(socket); ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (std::filesystem::exists(socket)) {
                pid_ = pid;
                display_ = display;
            } else {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return display_; }  // empty when no server could be started

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(RealWindowPointer, AClickAndADragReachTheTargetAndTheScript) {
    if (!have_program("Xvfb") || !have_program("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local releases, frames = 0, 0
        local function report(name, x, y, down, moved) print(name, x, y, down, moved) end
        function zari.load(app)
            target = zari_cpp.MouseTargetRectangle(app, 40, 30, 60, 50, report, "target")
            target:care_about_drag_button_down()
            app:add_mouse_target(target)
            zari_cpp.SetWindowTitle("tarnwick-pointer-test")
        end
        function zari.mousepressed(x, y, flag, right) print("pressed", x, y, flag, right) end
        function zari.mouse_down_moved(x, y, flag, right) print("dragged", x, y, flag, right) end
        function zari.mousereleased(x, y, flag, right)
            print("released", x, y, flag, right)
            releases = releases + 1
            if releases == 2 then zari.app:quit_main_loop() end
        end
        function zari.update()
            frames = frames + 1
            if frames == 2000 then print("no input arrived") zari.app:quit_main_loop() end
        end
    )");

    // Waits for the window, then clicks on the target, right-clicks beside it, and drags from the target
    // out of it; each step is left a moment to arrive.
    const std::string xdotool =
        "DISPLAY=" + display.name() +
        " timeout 30 xdotool search --sync --name tarnwick-pointer-test"
        " mousemove --window %1 50 40 sleep 0.3 click 1 sleep 0.3"
        " mousemove --window %1 300 300 sleep 0.3 click 3 sleep 0.3"
        " mousemove --window %1 50 40 sleep 0.3 mousedown 1 sleep 0.3"
        " mousemove --window %1 55 45 sleep 0.3 mousemove --window %1 150 40 sleep 0.3 mouseup 1";
    int xdotool_status = -1;
    std::thread driver([&] { xdotool_status = std::system(xdotool.c_str()); });

    // On a real display SDL talks to the session bus, and libdbus keeps a buffer it never frees; in
    // sanitizer builds the leak check is told so (nothing of the engine's own is suppressed).
    const std::filesystem::path suppressions = game.root() / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    e2e::RunOptions options;
    options.env = {{"DISPLAY", display.name()},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"LSAN_OPTIONS", "suppressions=" + suppressions.string()}};
    options.time_limit = std::chrono::seconds(40);
    RunResult r = game.run(options);
    driver.join();

    EXPECT_EQ(xdotool_status, 0);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "target\t50\t40\ttrue\tfalse\n"       // the click: press and release on the target
              "target\t50\t40\tfalse\tfalse\n"
              "pressed\t300\t300\tfalse\ttrue\n"    // the right click beside it reaches the script
              "released\t300\t300\tfalse\ttrue\n"
              "target\t50\t40\ttrue\tfalse\n"       // the drag starts on the target,
              "target\t55\t45\ttrue\ttrue\n"        // which cares about drags,
              "dragged\t150\t40\tfalse\tfalse\n"    // and leaves it for the script
              "released\t150\t40\tfalse\tfalse\n");
}

}  // namespace
