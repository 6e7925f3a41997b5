// maze_bench.cpp: the maze presentation's costs, each beside a reference measured in the same run.
//
//   load      load_current_maze with a 200 x 500 table from Lua (every cell a glyph; and a level
//             where a third of the cells hold one), against a Lua loop reading every cell of it
//   draw      one frame of a 60 x 40 view with 200 mobs, engine CPU only: the graphics context is a
//             counter, so glyph prints cost next to nothing; against the same number of bare calls
//   sight     100,000 line-of-sight queries of length 20 on a walled 200 x 500 grid, against the
//             loop that makes the queries' coordinates
//   memory    resident memory of one presentation, empty and loaded, against the Lua table it was
//             loaded from
#include "scene/DrawListElement.h"
#include "scene/PresentationMaze.h"
#include "script_api/MazeApi.h"
#include "script_api/binding/Binding.h"
#include "unit/scene/RecordingGraphics.h"

#include <lua.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts prints; everything else is the recording context's no-op.
class CountingGraphics : public test_support::RecordingGraphics {
public:
    long count = 0;
    void print_block_at(SDL_Color, SDL_Color, int, int, int, float, float, double, double) override { ++count; }
    void print_block_at_current(int, int, int, float, float, double) override { ++count; }
    void set_fg_colour(int) override {}
    void set_viewport(const Viewport&) override {}
};

// A Lua state with the maze classes, and the two maze tables: `full` (every cell a glyph) and `level`
// (rooms of floor and walls in solid rock that is left blank: about a third of the cells).
class MazeState {
public:
    MazeState() {
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        register_maze_classes(ns);
        run(R"(
            full, level = {}, {}
            for line = 1, 200 do
                local f, l = {}, {}
                for column = 1, 500 do
                    f[column] = 33 + (line * 7 + column) % 90
                    local room = (line % 20 < 12) and (column % 30 < 14)
                    local edge = room and (line % 20 == 0 or line % 20 == 11 or column % 30 == 0 or column % 30 == 13)
                    l[column] = edge and 35 or (room and 46 or 32)
                end
                full[line], level[line] = f, l
            end
            maze = zari_cpp.PresentationMaze(60, 40)
        )");
    }
    ~MazeState() { lua_close(L); }

    void run(const char* chunk) {
        if (luaL_dostring(L, chunk) != LUA_OK) {
            std::printf("script: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
    }
    PresentationMaze& maze() {
        lua_getglobal(L, "maze");
        PresentationMaze& m = bind::check<PresentationMaze>(L, -1);
        lua_pop(L, 1);
        return m;
    }

    lua_State* L = luaL_newstate();
};

template <class F>
double best_ms(int rounds, F f) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        f();
        best = std::min(best, ms_since(start));
    }
    return best;
}

void bench_load(MazeState& state) {
    const double read_ms = best_ms(5, [&] {
        state.run("local n = 0 for i = 1, #full do local r = full[i] for j = 1, #r do n = n + r[j] end end");
    });
    const double full_ms = best_ms(5, [&] { state.run("maze:load_current_maze(full)"); });
    const double level_ms = best_ms(5, [&] { state.run("maze:load_current_maze(level)"); });
    std::printf("load 200 x 500      %7.2f ms every cell a glyph, %6.2f ms a level  (target < 20 ms; "
                "reference: Lua reading every cell %.2f ms)\n",
                full_ms, level_ms, read_ms);
}

void bench_draw(MazeState& state) {
    state.run("maze:load_current_maze(level) maze:set_offset(20.5, 100.25)");
    PresentationMaze& maze = state.maze();
    maze.set_rect(0, 0, 60 * 16, 40 * 16);
    std::vector<std::unique_ptr<DrawListElement>> mobs;
    for (int i = 0; i < 200; ++i) {
        auto mob = std::make_unique<DrawListElement>(&maze.get_mobs_draw_list(), '@',
                                                     20.5f + static_cast<float>(i % 40),
                                                     100.25f + static_cast<float>((i * 7) % 60), i % 3,
                                                     SDL_Color{255, 255, 255, 255});
        mob->show(true);
        mobs.push_back(std::move(mob));
    }
    CountingGraphics graphics;
    maze.print(graphics);
    const long prints = graphics.count;
    constexpr int frames = 200;
    const double frame_ms = best_ms(3, [&] {
                                for (int i = 0; i < frames; ++i) maze.print(graphics);
                            }) / frames;
    MyGraphics& g = graphics;
    const double bare_ms = best_ms(3, [&] {
                               for (int i = 0; i < frames; ++i) {
                                   for (long p = 0; p < prints; ++p) g.print_block_at_current(65, 1, 1, 0, 0, 0);
                               }
                           }) / frames;
    std::printf("draw 60 x 40 view   %7.3f ms per frame with 200 mobs, %ld prints  (target < 2 ms beyond the prints; "
                "reference: %ld bare print calls %.3f ms)\n",
                frame_ms, prints, prints, bare_ms);
    mobs.clear();
}

void bench_sight(MazeState& state) {
    PresentationMaze& maze = state.maze();
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        maze.set_wall_mask(static_cast<int>(random() % 200), static_cast<int>(random() % 500),
                           static_cast<unsigned>(random() % 16));
    }
    constexpr int queries = 100000;
    std::vector<double> coordinates(4 * queries);
    auto make = [&] {
        std::mt19937 r(11);
        std::uniform_real_distribution<double> line(20, 180), column(20, 480), angle(0, 6.283185307179586);
        for (int i = 0; i < queries; ++i) {
            const double l = line(r), c = column(r), a = angle(r);
            coordinates[4 * i] = l;
            coordinates[4 * i + 1] = c;
            coordinates[4 * i + 2] = l + 20 * std::sin(a);
            coordinates[4 * i + 3] = c + 20 * std::cos(a);
        }
    };
    const double make_ms = best_ms(3, make);
    int visible = 0;
    const double sight_ms = best_ms(3, [&] {
        visible = 0;
        for (int i = 0; i < queries; ++i) {
            visible += maze.line_of_sight(coordinates[4 * i], coordinates[4 * i + 1], coordinates[4 * i + 2],
                                          coordinates[4 * i + 3]);
        }
    });
    std::printf("line of sight       %7.2f ms for 100,000 queries of length 20, %d clear  (target < 50 ms; "
                "reference: making their coordinates %.2f ms)\n",
                sight_ms, visible, make_ms);
}

void bench_memory() {
    MazeState state;
    state.run("collectgarbage() maze = nil collectgarbage()");
    struct Step {
        const char* what;
        const char* chunk;
    };
    const Step steps[] = {
        {"empty presentation", "maze = zari_cpp.PresentationMaze(60, 40)"},
        {"loaded with a level", "maze:load_current_maze(level)"},
        {"loaded with every cell", "maze:load_current_maze(full)"},
    };
    const double table_kb_before = lua_gc(state.L, LUA_GCCOUNT, 0);
    const double base = resident_mb();
    for (const Step& step : steps) {
        state.run(step.chunk);
        std::printf("memory              %7.2f MB resident, %s  (target < 8 MB)\n", resident_mb() - base, step.what);
    }
    state.run("full, level = nil, nil collectgarbage()");
    std::printf("                    reference: the two Lua tables took %.2f MB\n",
                (table_kb_before - lua_gc(state.L, LUA_GCCOUNT, 0)) / 1024.0);
}

}  // namespace

int main() {
    std::printf("Maze presentation\n");
    bench_memory();  // first, in a fresh process
    MazeState state;
    bench_load(state);
    bench_draw(state);
    bench_sight(state);
    return 0;
}
