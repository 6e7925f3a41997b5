// VirtualDisplay.h: an Xvfb server on a display of its own, for end-to-end tests that drive a real
// window with xdotool.
#pragma once

#include "e2e/support/EngineRunner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace e2e {

inline bool have_program(const char* name) {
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

// Run options for a game on the display: the x11 video driver and, since on a real display SDL talks to
// the session bus and libdbus keeps a buffer it never frees, a leak-check suppression for that library
// in sanitizer builds (nothing of the engine's own is suppressed). A fatal report shows no message box:
// where X fonts are installed the box would render and wait for a click that never comes.
inline RunOptions real_window_options(const VirtualDisplay& display, const GameFixture& game) {
    const std::filesystem::path suppressions = game.root() / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    RunOptions options;
    options.env = {{"DISPLAY", display.name()},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"LSAN_OPTIONS", "suppressions=" + suppressions.string()},
                   {"TARNWICK_NO_MESSAGE_BOX", "1"}};
    options.time_limit = std::chrono::seconds(40);
    return options;
}

// Runs the game on the display while xdotool waits for a window of that title and then plays the
// steps on it ("mousemove --window %1 50 40 sleep 0.3 click 1"); gives the run and xdotool's status.
struct PointerRun {
    RunResult result;
    int xdotool_status = -1;
};
inline PointerRun run_with_pointer(const GameFixture& game, const VirtualDisplay& display, const std::string& title,
                                   const std::string& steps) {
    const std::string xdotool =
        "DISPLAY=" + display.name() + " timeout 30 xdotool search --sync --name " + title + " " + steps;
    PointerRun run;
    std::thread driver([&] { run.xdotool_status = std::system(xdotool.c_str()); });
    run.result = game.run(real_window_options(display, game));
    driver.join();
    return run;
}

}  // namespace e2e
