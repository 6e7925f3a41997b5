// startup_bench.cpp: how fast a small windowed game starts: from exec to the end of the first drawn
// frame (the splash frame; the game prints a marker in load, which runs right after it), and the whole
// run of a game that quits in its first draw. Runs the built engine several times and prints medians.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Parent directories come first, since the script paths are nested; the stream is a temporary, so
// each file is closed and complete before the engine starts.
void write(const fs::path& path, const char* text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// first_frame_ms stays 0 when the marker never appears in the engine's output.
struct Timing {
    double first_frame_ms = 0;
    double whole_run_ms = 0;
};

// The clock starts before fork, so both times include creating the process; the child's standard
// output goes into the pipe for the parent to scan.
Timing run_once(const fs::path& engine, const fs::path& root) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    auto start = clock_type::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        std::string path = engine.string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // _exit leaves the stdio buffers the child copied from the parent unflushed, and status
        // 127 makes the parent report the run as failed.
        _exit(127);
    }
    // The parent closes its write end, otherwise read would never see end of file and the loop
    // would not end.
    close(out[1]);
    Timing t;
    char buffer[256];
    std::string seen;
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<std::size_t>(n));
        // The whole text seen so far is searched, so a marker split across two reads is still
        // found; the test on zero keeps only the first time.
        if (t.first_frame_ms == 0 && seen.find("first frame done") != std::string::npos) {
            t.first_frame_ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    t.whole_run_ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("engine failed (status %d): %s\n", status, seen.c_str());
        std::exit(1);
    }
    return t;
}

// Takes a copy and sorts it; with an even count the upper middle wins, e.g. {4, 1, 3, 2} sorts to
// {1, 2, 3, 4} and gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 11;
    // The process id keeps benches that run at the same time in separate directories.
    fs::path root = fs::temp_directory_path() / ("tarnwick-startup-" + std::to_string(getpid()));
    fs::path engine = root / "tarnwick";
    fs::create_directories(root);
    fs::copy_file(TW_ENGINE_PATH, engine);
    write(root / "data/scripts/conf.lua", "");
    write(root / "data/scripts/boot.lua", R"(
function zari.boot(app)
    zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO)
    zari_cpp.CreateGameWindow()
    app:SetRenderer(zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0), false)
end
)");
    // The flush sends the marker through the pipe at once, since a piped stdout is buffered; draw
    // quits, so only one loop frame follows load.
    write(root / "data/scripts/main.lua", R"(
function zari.load() print("first frame done") io.stdout:flush() end
function zari.draw() zari.app:quit_main_loop() end
)");
    std::vector<double> first, whole;
    for (int i = 0; i < runs; ++i) {
        Timing t = run_once(engine, root);
        first.push_back(t.first_frame_ms);
        whole.push_back(t.whole_run_ms);
    }
    fs::remove_all(root);
    std::printf("Start-up of a small windowed game (median of %d runs)\n", runs);
    std::printf("  exec to end of first drawn frame: %8.1f ms\n", median(first));
    std::printf("  whole run, quitting in first draw: %7.1f ms\n", median(whole));
    return 0;
}
