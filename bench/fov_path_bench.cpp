// fov_path_bench.cpp: field of view and path finding called from Lua, beside libtcod in the same run, on
// one 200 x 500 cave and the same requests.
//
//   fov        compute_fov with radius 20 and lit walls from 400 floor cells, against libtcod's
//              symmetric shadowcasting (TCOD_map_compute_fov, radius 20, light_walls)
//   find_path  30 walks from the cave's left end to its right end, eight directions (diagonal
//              factor 1.41) and four, against libtcod's A* (TCOD_path_compute, walk read back)
//   distance   a distance map from one floor cell (30 of them), eight directions, against
//              libtcod's Dijkstra (TCOD_dijkstra_compute)
//
// Figures are CPU time per request, the best of five rounds. The engine's include the Lua loop and the
// call from Lua. libtcod is used when its headers
// were found as the bench was built (pkg-config libtcod); without it the bench says so and prints the
// engine's figures alone.
#include "script_api/MazeApi.h"
#include "script_api/PathGridApi.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

#ifdef TW_WITH_LIBTCOD
#include <libtcod/fov.h>
#include <libtcod/path.h>
#endif

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The cave is 200 lines (rows, the y axis) by 500 columns (x); libtcod calls below take the column
// first and the line second.
constexpr int lines = 200;
constexpr int columns = 500;
constexpr int radius = 20;
// Only the libtcod calls read this; the Lua chunks write 1.41 themselves, so changing it here
// leaves the engine's requests unchanged.
constexpr double diagonal_cost = 1.41;

// Both numbers are 0-based and are passed to Lua and to libtcod as they are.
struct Cell {
    int line;
    int column;
};

// Rock and floor by a cellular automaton; floor cells cut off from the largest cavern are filled in,
// so every walk has an answer. The edge is rock.
std::vector<std::string> make_cave() {
    // A fixed seed builds the same cave on every run, so figures from different runs stay
    // comparable.
    std::mt19937 random(2024);
    std::bernoulli_distribution rock(0.45);
    // Every row starts as rock and only the interior is randomised, so the border stays rock; the
    // neighbour lookups below then never leave the grid.
    std::vector<std::string> rows(lines, std::string(columns, '#'));
    for (int l = 1; l < lines - 1; ++l) {
        for (int c = 1; c < columns - 1; ++c) rows[l][c] = rock(random) ? '#' : '.';
    }
    // Four smoothing rounds: a cell turns to rock when 5 or more of the 9 cells of its 3 x 3
    // block, itself included, are rock. For example, 4 rock neighbours around a floor cell give 4,
    // so it stays floor.
    for (int round = 0; round < 4; ++round) {
        // Each round writes into a copy and reads only the previous round's grid, so the order in
        // which cells are visited does not change the result.
        std::vector<std::string> next = rows;
        for (int l = 1; l < lines - 1; ++l) {
            for (int c = 1; c < columns - 1; ++c) {
                int walls = 0;
                for (int dl = -1; dl <= 1; ++dl) {
                    for (int dc = -1; dc <= 1; ++dc) walls += rows[l + dl][c + dc] == '#';
                }
                next[l][c] = walls >= 5 ? '#' : '.';
            }
        }
        rows = next;
    }
    // region holds the component number of each floor cell (4-way connection), or -1 for rock and
    // for floor not yet reached; sizes[id] counts the cells of component id.
    std::vector<int> region(lines * columns, -1);
    std::vector<int> sizes;
    for (int start = 0; start < lines * columns; ++start) {
        if (rows[start / columns][start % columns] != '.' || region[start] >= 0) continue;
        const int id = static_cast<int>(sizes.size());
        // Iterative flood fill with an explicit stack. A cell is labelled when it is pushed, so it
        // is never pushed twice. Floor never lies on the rock border, so cell ± 1 and cell ±
        // columns stay inside the grid.
        std::vector<int> stack{start};
        region[start] = id;
        int size = 0;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            ++size;
            for (const int next : {cell - 1, cell + 1, cell - columns, cell + columns}) {
                if (rows[next / columns][next % columns] == '.' && region[next] < 0) {
                    region[next] = id;
                    stack.push_back(next);
                }
            }
        }
        sizes.push_back(size);
    }
    // max_element returns the first of equal maxima, so a tie keeps the component found first in
    // row-major order.
    const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    // Once the smaller components are filled in, any two floor cells are joined by 4-way steps, so
    // both the four-direction and the eight-direction walks have an answer.
    for (int cell = 0; cell < lines * columns; ++cell) {
        if (rows[cell / columns][cell % columns] == '.' && region[cell] != largest) rows[cell / columns][cell % columns] = '#';
    }
    return rows;
}

// Floor cells whose column lies in [from, to), picked at random.
std::vector<Cell> floor_cells(const std::vector<std::string>& rows, int count, int from, int to, std::mt19937& random) {
    std::vector<Cell> all;
    for (int l = 0; l < lines; ++l) {
        for (int c = from; c < to; ++c) {
            if (rows[l][c] == '.') all.push_back({l, c});
        }
    }
    std::vector<Cell> picked;
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    for (int i = 0; i < count; ++i) picked.push_back(all[pick(random)]);
    return picked;
}

// The same picked cells feed both the engine's Lua loops and the libtcod calls, so both sides
// answer identical requests.
struct Requests {
    std::vector<Cell> viewers;
    std::vector<Cell> walk_starts;
    std::vector<Cell> walk_goals;
    std::vector<Cell> sources;
};

// CPU time of this thread, so that other work on the machine counts little.
double cpu_microseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The best of several rounds, per call.
template <class F>
double best_microseconds(int rounds, int calls, F f) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const double start = cpu_microseconds();
        f();
        best = std::min(best, cpu_microseconds() - start);
    }
    return best / calls;
}

// ---- the engine, from Lua ----

class Engine {
public:
    // Builds the Lua state, registers the bound classes under zari_cpp and exposes the cave as the
    // global cave, where cave[l + 1][c + 1] is the character code of rows[l][c] ('#' is 35).
    Engine(const std::vector<std::string>& rows, const Requests& requests) {
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        register_maze_classes(ns);
        register_path_grid(ns);
        ns.function("map_transform", &lua_map_transform);
        lua_createtable(L, lines, 0);
        for (int l = 0; l < lines; ++l) {
            lua_createtable(L, columns, 0);
            for (int c = 0; c < columns; ++c) {
                lua_pushinteger(L, rows[l][c]);
                lua_rawseti(L, -2, c + 1);
            }
            lua_rawseti(L, -2, l + 1);
        }
        lua_setglobal(L, "cave");
        set_cells("viewers", requests.viewers);
        set_cells("walk_starts", requests.walk_starts);
        set_cells("walk_goals", requests.walk_goals);
        set_cells("sources", requests.sources);
        // Loads the maze from cave, then lists the rock code 35 and the codes 1001 to 1016 in the
        // table given to PathGrid.from_maze. Dropping cave and collecting garbage keeps the level
        // table's memory out of the timed rounds.
        run(R"(
            maze = zari_cpp.PresentationMaze(60, 40)
            maze:load_current_maze(cave)
            local tiles, joins = {}, { [35] = true }
            for i = 1, 16 do tiles[i] = 1000 + i joins[1000 + i] = true end
            zari_cpp.map_transform(maze, { [35] = 1 }, joins, { tiles })
            local blocked = { [35] = 0 }
            for i = 1, 16 do blocked[1000 + i] = 0 end
            grid = zari_cpp.PathGrid.from_maze(maze, blocked)
            cave = nil  -- loaded: a game keeps no copy of its level as a table either
            collectgarbage()
        )");
    }
    // The destructor closes the state. Copying is deleted, because two copies would close the same
    // state twice.
    ~Engine() { lua_close(L); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // A failing chunk is printed and its message popped; nothing is thrown, so the bench goes on
    // and that round's time is still recorded.
    void run(const char* chunk) {
        if (luaL_dostring(L, chunk) != LUA_OK) {
            std::printf("script: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    // Evaluates expression by assigning it to the global result and reading that back. A failing
    // expression leaves result as it was; a non-number reads as 0.
    double number(const char* expression) {
        run((std::string("result = ") + expression).c_str());
        lua_getglobal(L, "result");
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n;
    }

private:
    // Sets the global name to a list of {line, column} pairs. Only the table indices start at 1;
    // the coordinates stay 0-based.
    void set_cells(const char* name, const std::vector<Cell>& cells) {
        lua_createtable(L, static_cast<int>(cells.size()), 0);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            lua_createtable(L, 2, 0);
            lua_pushinteger(L, cells[i].line);
            lua_rawseti(L, -2, 1);
            lua_pushinteger(L, cells[i].column);
            lua_rawseti(L, -2, 2);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        lua_setglobal(L, name);
    }

    // Created by the member initializer, so the state exists before the constructor body opens its
    // libraries.
    lua_State* L = luaL_newstate();
};

}  // namespace

int main() {
    const std::vector<std::string> rows = make_cave();
    // Every pick below draws from this one generator, so reordering the calls changes which cells
    // are picked.
    std::mt19937 random(7);
    Requests requests;
    requests.viewers = floor_cells(rows, 400, 0, columns, random);
    // Starts come from the first 25 columns and goals from the last 25, so each walk crosses
    // nearly the whole width of the cave.
    requests.walk_starts = floor_cells(rows, 30, 0, 25, random);
    requests.walk_goals = floor_cells(rows, 30, columns - 25, columns, random);
    requests.sources = floor_cells(rows, 30, 0, columns, random);
    int floor = 0;
    for (const std::string& row : rows) floor += static_cast<int>(std::count(row.begin(), row.end(), '.'));

    Engine engine(rows, requests);
    const int viewers = static_cast<int>(requests.viewers.size());
    const int walks = static_cast<int>(requests.walk_starts.size());
    const int maps = static_cast<int>(requests.sources.size());
    const double fov_us = best_microseconds(5, viewers, [&] {
        // The per-call time includes the ipairs loop and the call from Lua into compute_fov.
        engine.run("for _, v in ipairs(viewers) do maze:compute_fov(v[1], v[2], 20) end");
    });
    // Computed again outside the timing; its return value is the count printed beside the fov
    // figure.
    const double visible = engine.number("maze:compute_fov(viewers[1][1], viewers[1][2], 20)");
    const double path8_us = best_microseconds(5, walks, [&] {
        engine.run("for i = 1, #walk_starts do local a, b = walk_starts[i], walk_goals[i] "
                   "grid:find_path(a[1], a[2], b[1], b[2], 1.41) end");
    });
    const double path4_us = best_microseconds(5, walks, [&] {
        // Without the fifth argument find_path moves in four directions.
        engine.run("for i = 1, #walk_starts do local a, b = walk_starts[i], walk_goals[i] "
                   "grid:find_path(a[1], a[2], b[1], b[2]) end");
    });
    // # counts the entries of the walk that find_path returns for the first start and goal.
    const double steps = engine.number("#grid:find_path(walk_starts[1][1], walk_starts[1][2], walk_goals[1][1], "
                                       "walk_goals[1][2], 1.41)");
    const double map_us = best_microseconds(5, maps, [&] {
        engine.run("for _, s in ipairs(sources) do grid:distance_map({ s }, 1.41) end");
    });

    std::printf("Field of view and path finding on a 200 x 500 cave (%d floor cells), called from Lua\n", floor);
    std::printf("fov radius 20       engine %8.1f us  (%g cells visible from the first viewer)\n", fov_us, visible);
    std::printf("find_path 8 ways    engine %8.1f us  (%g steps on the first walk)\n", path8_us, steps);
    std::printf("find_path 4 ways    engine %8.1f us\n", path4_us);
    std::printf("distance map 8 ways engine %8.1f us\n", map_us);

#ifdef TW_WITH_LIBTCOD
    // Width comes before height. Each floor cell is marked both transparent and walkable, and rock
    // neither.
    TCOD_Map* map = TCOD_map_new(columns, lines);
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < columns; ++c) TCOD_map_set_properties(map, c, l, rows[l][c] == '.', rows[l][c] == '.');
    }
    int tcod_visible = 0;
    const double tcod_fov_us = best_microseconds(5, viewers, [&] {
        for (const Cell& v : requests.viewers) TCOD_map_compute_fov(map, v.column, v.line, radius, true, FOV_SYMMETRIC_SHADOWCAST);
    });
    // The map keeps only the last field of view computed, so the first viewer is computed again
    // and every cell is counted to give the visible total.
    TCOD_map_compute_fov(map, requests.viewers[0].column, requests.viewers[0].line, radius, true, FOV_SYMMETRIC_SHADOWCAST);
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < columns; ++c) tcod_visible += TCOD_map_is_in_fov(map, c, l);
    }
    std::vector<Cell> walk;
    // Each walk is read back cell by cell into walk, so libtcod's figure also pays for producing a
    // walk, as the engine's returned table does.
    auto tcod_walks = [&](TCOD_path_t path) {
        for (int i = 0; i < walks; ++i) {
            const Cell a = requests.walk_starts[i], b = requests.walk_goals[i];
            TCOD_path_compute(path, a.column, a.line, b.column, b.line);
            walk.clear();
            for (int k = 0; k < TCOD_path_size(path); ++k) {
                Cell cell{};
                TCOD_path_get(path, k, &cell.column, &cell.line);
                walk.push_back(cell);
            }
        }
    };
    TCOD_path_t path8 = TCOD_path_new_using_map(map, static_cast<float>(diagonal_cost));
    // A diagonal cost of 0 turns off diagonal moves in libtcod, which gives the four-direction
    // walk.
    TCOD_path_t path4 = TCOD_path_new_using_map(map, 0.0f);
    const double tcod_path8_us = best_microseconds(5, walks, [&] { tcod_walks(path8); });
    const double tcod_path4_us = best_microseconds(5, walks, [&] { tcod_walks(path4); });
    // The path object keeps only the last walk computed, so the first walk is computed again to
    // read its step count.
    TCOD_path_compute(path8, requests.walk_starts[0].column, requests.walk_starts[0].line, requests.walk_goals[0].column,
                      requests.walk_goals[0].line);
    const int tcod_steps = TCOD_path_size(path8);
    // Uses the same diagonal cost as the eight-direction walk; each call replaces the previous
    // distance map.
    TCOD_dijkstra_t dijkstra = TCOD_dijkstra_new(map, static_cast<float>(diagonal_cost));
    const double tcod_map_us = best_microseconds(5, maps, [&] {
        for (const Cell& s : requests.sources) TCOD_dijkstra_compute(dijkstra, s.column, s.line);
    });
    std::printf("libtcod 1.18, same requests:\n");
    std::printf("fov radius 20       libtcod %7.1f us  (%d cells visible)   engine / libtcod %.2f\n", tcod_fov_us,
                tcod_visible, fov_us / tcod_fov_us);
    std::printf("find_path 8 ways    libtcod %7.1f us  (%d steps)           engine / libtcod %.2f\n", tcod_path8_us,
                tcod_steps, path8_us / tcod_path8_us);
    std::printf("find_path 4 ways    libtcod %7.1f us                       engine / libtcod %.2f\n", tcod_path4_us,
                path4_us / tcod_path4_us);
    std::printf("distance map 8 ways libtcod %7.1f us                       engine / libtcod %.2f\n", tcod_map_us,
                map_us / tcod_map_us);
    // Objects built on the map are deleted before the map itself.
    TCOD_dijkstra_delete(dijkstra);
    TCOD_path_delete(path4);
    TCOD_path_delete(path8);
    TCOD_map_delete(map);
#else
    std::printf("libtcod was not found when this bench was built (pkg-config libtcod): engine figures only\n");
#endif
    return 0;
}
