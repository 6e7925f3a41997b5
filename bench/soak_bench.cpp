// soak_bench.cpp: whether a busy windowed game's memory stays flat over a long run. Runs the built
// engine on a game that, every frame, prints a full 80 x 45 grid of glyphs cell by cell from Lua,
// sends ten small tables to a worker thread and reads them back, makes and drops short-lived engine
// objects, and every 50th frame writes a row to an SQLite database in its save data. Prints the
// engine's resident memory at every sample (each minute by default) and, at the end, how far it moved
// after the warm-up (target: within 1 %).
//
//   soak_bench [minutes [warm-up minutes [seconds between samples]]]     defaults: 10, 5, 60
//
// Run it under Xvfb (xvfb-run -a build/bench/soak_bench): with SDL's offscreen video driver Mesa's
// OpenGL grows by about half a megabyte per presented frame whatever the engine does.
#include "GlyphGridScript.h"

#include <lodepng.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, so nested paths such as data/scripts can be written into a fresh
// root; the temporary stream closes at the end of the statement, so the file is complete before
// the engine starts.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// 256 glyphs of 16 pixels, white shapes on hot pink (the transparent colour of glyph images).
void write_glyph_sheet(const fs::path& path) {
    // A 16 x 16 grid of 16-pixel cells gives a 256 x 256 image at 4 bytes per pixel, so 262,144
    // bytes.
    constexpr unsigned cell = 16, size = cell * 16;
    std::vector<unsigned char> rgba(size * size * 4);
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            // The code is the cell's row times 16 plus its column; for pixel (40, 20) that is row
            // 1, column 2, code 18, with cx 8 and cy 4.
            unsigned code = (y / cell) * 16 + x / cell, cx = x % cell, cy = y % cell;
            // A pixel is lit only inside the 10 x 10 interior (offsets 3 to 12) and where the
            // pattern is not a multiple of 5; for cx 8, cy 4, code 18 that gives 56 + 12 + 18 =
            // 86, and 86 % 5 = 1, so it is lit.
            bool on = cx > 2 && cx < 13 && cy > 2 && cy < 13 && (cx * 7 + cy * 3 + code) % 5 != 0;
            unsigned char* p = &rgba[(y * size + x) * 4];
            p[0] = on ? 255 : 238;
            p[1] = on ? 255 : 0;
            p[2] = on ? 255 : 252;
            // Alpha is opaque for every pixel, so only the colour marks the background.
            p[3] = 255;
        }
    }
    fs::create_directories(path.parent_path());
    lodepng::encode(path.string(), rgba, size, size);
}

// Stores the app in the global APP, which zari.load in the main script uses to set up the worker's
// state; boot fails outright if video, the window or the renderer cannot be had.
const char* boot_script = R"lua(
function zari.boot(app)
    APP = app
    assert(zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) == 0, zari_cpp.SDL_GetError())
    assert(zari_cpp.CreateGameWindow(), "no window")
    local renderer = zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0)
    assert(renderer, zari_cpp.SDL_GetError())
    app:SetRenderer(renderer, false)
end
)lua";

// zari.init receives the two queues in the order the main script pushes them, and echo returns
// only on "stop", which is what lets WaitThread in zari.quit finish.
const char* worker_script = R"lua(
function zari.init(to_worker, from_worker) TO, FROM = to_worker, from_worker end
function zari.echo()
    while true do
        local message = TO:read()
        if message == "stop" then return 0 end
        FROM:send(message)
    end
end
)lua";

// arg[1] is the run length in seconds handed over by execl. Each frame sends ten tables and reads
// ten back, checking that k arrives in order. zari.quit must send "stop" before WaitThread, or the
// worker would keep blocking on its read.
const char* main_script = R"lua(
local sqlite3 = require "lsqlite3"
local seconds = tonumber(arg[1]) or 60
local columns, lines = 80, 45
local db, insert, to_worker, from_worker, worker, worker_state  -- the state lives as long as its thread
local print_grid
local frame = 0
local started

function zari.load()
    local gr = zari.app:get_standard_graphics_context()
    gr:load_textures_from_glyph_set({ load_from_file = true, filename = "glyphs.png",
        character_base_code = 0, glyph_set_lines = 16, glyph_size = 16, characters_per_line = 16 })
    print_grid = glyph_grid(columns, lines)
    db = assert(sqlite3.open(zari_cpp.SaveDataPath("soak.db"):str()))
    db:exec("CREATE TABLE IF NOT EXISTS frames(n INTEGER, at INTEGER, note TEXT)")
    insert = db:prepare("INSERT INTO frames VALUES(?, ?, ?)")
    to_worker, from_worker = zari_cpp.LuaStateQueue("to worker"), zari_cpp.LuaStateQueue("from worker")
    worker_state = zari_cpp.LuaMain()
    APP:setup_tw_lua_state(worker_state)
    zari_cpp.load_main_file(worker_state, "scripts/worker.lua")
    zari_cpp.LuaMain_push_queue(worker_state, to_worker)
    zari_cpp.LuaMain_push_queue(worker_state, from_worker)
    zari_cpp.run_zari_function_if_exists(worker_state, "init", 2, 0)
    worker = zari_cpp.LuaThread(worker_state, "echo", "soak worker")
    started = zari_cpp.SDL_GetTicks()
    print("soak game running") io.stdout:flush()
end

local function short_lived_objects()
    local v = zari_cpp.Viewport()
    v:SetRect(0, 0, 64, 64)
    v:SetCellSize(16)
    local r = zari_cpp.SDL_Rect()
    r.x, r.w = frame % 7, 10
    local digest = zari_cpp.MD5()
    digest:update("frame " .. frame)
    digest:final()
    local q = zari_cpp.LuaStateQueue("short")
    q:send({ frame = frame })
    q:read()
    zari_cpp.SaveDataPath("x" .. frame % 3)
end

function zari.draw(g)
    if not started then return end  -- the frame after splash comes before load
    frame = frame + 1
    local v = zari_cpp.Viewport()
    v:SetRect(0, 0, columns * 16, lines * 16)
    v:SetCellSize(16)
    g:set_viewport(v)
    print_grid(g, frame)
    for k = 1, 10 do
        to_worker:send({ frame = frame, k = k, name = "cell" .. k, list = { k, k * 2, "x" } })
    end
    for k = 1, 10 do
        local back = from_worker:read()
        assert(back.k == k and back.list[3] == "x", "a table came back changed")
    end
    short_lived_objects()
    if frame % 50 == 0 then
        insert:bind_values(frame, zari_cpp.SDL_GetTicks(), "row " .. frame)
        insert:step()
        insert:reset()
    end
    if zari_cpp.SDL_GetTicks() - started >= seconds * 1000 then
        zari.app:quit_main_loop()
    end
end

function zari.quit()
    to_worker:send("stop")
    worker:WaitThread()
    insert:finalize()
    local rows = 0
    for n in db:urows("SELECT count(*) FROM frames") do rows = n end
    db:close()
    print("soak game ends after " .. frame .. " frames, " .. rows .. " rows") io.stdout:flush()
end
)lua";

// Reads the status file one word at a time: on the VmRSS: key it takes the number after it (in
// kB), and on any other key it skips the rest of the line. It returns -1 when the key is never
// found, for instance once the process is gone.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        status.ignore(4096, '\n');
    }
    return value;
}

}  // namespace

int main(int argc, char* argv[]) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double warm_up_minutes = argc > 2 ? std::atof(argv[2]) : 5.0;
    // Samples are at least a second apart, so an argument of 0 still moves each deadline forward.
    const double sample_seconds = std::max(1.0, argc > 3 ? std::atof(argv[3]) : 60.0);
    const char* video = std::getenv("SDL_VIDEODRIVER");
    std::printf("Soak: a windowed game for %.1f min, warm-up %.1f min, a sample every %.0f s, video driver %s\n",
                minutes, warm_up_minutes, sample_seconds, video ? video : std::getenv("DISPLAY") ? "x11" : "?");
    std::fflush(stdout);

    // The process id in the folder name keeps two runs at once from sharing a root.
    fs::path root = fs::temp_directory_path() / ("tarnwick-soak-" + std::to_string(getpid()));
    fs::create_directories(root);
    fs::path engine = root / "tarnwick";
    fs::copy_file(TW_ENGINE_PATH, engine);
    write(root / "data/scripts/conf.lua", "");
    write(root / "data/scripts/boot.lua", boot_script);
    write(root / "data/scripts/worker.lua", worker_script);
    // The glyph-grid Lua comes first, so glyph_grid is defined before zari.load calls it.
    write(root / "data/scripts/main.lua", std::string(bench::glyph_grid_lua) + main_script);
    write_glyph_sheet(root / "data/graphics/glyphs.png");

    // Whole seconds are passed to the game, so 10 minutes becomes "600", 0.5 becomes "30", and
    // fractions of a second are dropped.
    const std::string seconds = std::to_string(static_cast<long>(minutes * 60.0));
    pid_t pid = fork();
    if (pid == 0) {
        // The child's XDG data folder lies under root, so it is removed with root on success.
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        // The last argument 0 keeps an audio driver the caller has already chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        execl(engine.c_str(), engine.c_str(), seconds.c_str(), static_cast<char*>(nullptr));
        // This is reached only when execl fails; the nonzero 127 makes the parent report a failed
        // engine.
        _exit(127);
    }

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::vector<std::pair<double, long>> samples;  // minutes since start, resident kB
    int status = 0;
    // Sample n is due at n x sample_seconds after start; an absolute deadline keeps slow reads
    // from adding drift. The child is polled every 200 ms with WNOHANG, and the loop ends only
    // when the child has exited.
    for (int n = 1;; ++n) {
        const auto next = start + std::chrono::duration<double>(n * sample_seconds);
        bool ended = false;
        while (clock::now() < next) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (ended) {
            break;
        }
        // Time is kept in minutes so that it compares directly with the warm-up argument.
        const double at = std::chrono::duration<double>(clock::now() - start).count() / 60.0;
        const long kb = resident_kb(pid);
        samples.emplace_back(at, kb);
        std::printf("  %6.1f min  resident %8.1f MB\n", at, static_cast<double>(kb) / 1024.0);
        std::fflush(stdout);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A crash or a nonzero exit keeps the folder for inspection; only a clean exit removes it.
        std::printf("engine failed (status %d); the game is left in %s\n", status, root.c_str());
        return 1;
    }
    fs::remove_all(root);

    std::vector<long> after;
    // With the defaults (10 min, 5 min warm-up, 60 s), the samples taken from minute 5 onward
    // count; the last one may be lost if the game exits just before it.
    for (const auto& [at, kb] : samples) {
        if (at >= warm_up_minutes) {
            after.push_back(kb);
        }
    }
    if (after.size() < 2) {
        std::printf("too short to judge: fewer than two samples after the warm-up\n");
        return 0;
    }
    const auto [low, high] = std::minmax_element(after.begin(), after.end());
    // The spread is the range over the first post-warm-up sample; first 100,000 kB, low 99,500 and
    // high 100,600 give 1.10 %.
    const double spread = 100.0 * static_cast<double>(*high - *low) / static_cast<double>(after.front());
    std::printf("after the warm-up: %zu samples, %.1f to %.1f MB, spread %.2f %% of the first (target: within 1 %%)\n",
                after.size(), static_cast<double>(*low) / 1024.0, static_cast<double>(*high) / 1024.0, spread);
    return 0;
}
