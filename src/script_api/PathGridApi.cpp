// PathGridApi.cpp: registration of PathGrid and DistanceMap, and the wrappers that check cells and
// costs, read the tables scripts pass (sources, costs by glyph) and push walks as arrays of
// {line, column}. Lines and columns count from 0, as in the maze.
#include "script_api/PathGridApi.h"

#include "scene/PresentationMaze.h"
#include "script_api/binding/Binding.h"
#include "services/PathGrid.h"

#include <lua.hpp>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using tw::DistanceMap;
using tw::GridCell;
using tw::PathGrid;

// ---- arguments ----

double check_cost(lua_State* L, int arg, const char* what) {
    const double cost = bind::check_number(L, arg);
    if (!std::isfinite(cost)) bind::errors::unexpected_value(L, arg, arg, what, "finite number");
    return cost;
}

// Absent: four directions. Given: eight, a diagonal step costing this much times the cell's cost.
std::optional<double> check_diagonal_cost(lua_State* L, int arg) {
    if (lua_isnoneornil(L, arg)) return std::nullopt;
    const double factor = bind::check_number(L, arg);
    if (!(factor > 0.0 && std::isfinite(factor))) {
        bind::errors::unexpected_value(L, arg, arg, "diagonal_cost", "finite number above 0");
    }
    return factor;
}

int check_side(lua_State* L, int arg, const char* what) {
    const double n = bind::check_number(L, arg);
    if (!(n >= 0.0 && n < PathGrid::max_side + 1.0)) {
        bind::errors::unexpected_value(L, arg, arg, what, "number from 0 to 1000");
    }
    return static_cast<int>(n);
}

// Line and column at arg and arg + 1, in the grid (a PathGrid or a DistanceMap).
template <class Grid>
GridCell check_cell(lua_State* L, const Grid& grid, int arg) {
    const int line = bind::check_integer(L, arg);
    const int column = bind::check_integer(L, arg + 1);
    if (!grid.in_grid(line, column)) {
        bind::errors::cell_outside(L, arg, line, column, grid.lines(), grid.columns(), "grid");
    }
    return {line, column};
}

// The object just pushed holds memory outside its small userdata: the collector is told, so that
// maps made turn after turn are collected at the pace they are made.
void note_outside_memory(lua_State* L, std::size_t bytes) {
    lua_gc(L, LUA_GCSTEP, static_cast<int>(bytes / 1024));
}

std::size_t grid_bytes(int lines, int columns, std::size_t per_cell) {
    return static_cast<std::size_t>(lines + 2) * static_cast<std::size_t>(columns + 2) * per_cell;
}

// ---- PathGrid ----

// PathGrid(lines, columns [, default_cost])
int new_path_grid(lua_State* L) {
    lua_remove(L, 1);  // the class table
    const int lines = check_side(L, 1, "lines");
    const int columns = check_side(L, 2, "columns");
    const double cost = lua_isnoneornil(L, 3) ? 1.0 : check_cost(L, 3, "default_cost");
    bind::guarded(L, [&] {
        bind::push_owned<PathGrid>(L, lines, columns, cost);
        return 0;
    });
    note_outside_memory(L, grid_bytes(lines, columns, sizeof(double)));
    return 1;
}

int set_cost(lua_State* L) {
    PathGrid& grid = bind::check<PathGrid>(L, 1);
    const GridCell cell = check_cell(L, grid, 2);
    grid.set_cost(cell.line, cell.column, check_cost(L, 4, "cost"));
    return 0;
}

int get_cost(lua_State* L) {
    const PathGrid& grid = bind::check<PathGrid>(L, 1);
    const GridCell cell = check_cell(L, grid, 2);
    lua_pushnumber(L, grid.cost(cell.line, cell.column));
    return 1;
}

// find_path(line0, column0, line1, column1 [, diagonal_cost]): {{line, column}, ...} or nil.
int find_path(lua_State* L) {
    PathGrid& grid = bind::check<PathGrid>(L, 1);
    const GridCell from = check_cell(L, grid, 2);
    const GridCell to = check_cell(L, grid, 4);
    const std::optional<double> diagonal_cost = check_diagonal_cost(L, 6);
    bool found = false;
    bind::guarded(L, [&] {
        found = grid.find_path(from, to, diagonal_cost);
        return 0;
    });
    if (!found) {
        lua_pushnil(L);
        return 1;
    }
    const std::vector<GridCell>& path = grid.path();  // the grid's own, on the stack at 1
    lua_createtable(L, static_cast<int>(path.size()), 0);
    for (std::size_t i = 0; i < path.size(); ++i) {
        lua_createtable(L, 2, 0);
        lua_pushinteger(L, path[i].line);
        lua_rawseti(L, -2, 1);
        lua_pushinteger(L, path[i].column);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// distance_map(sources [, diagonal_cost]) with sources an array of {line, column}.
int distance_map(lua_State* L) {
    PathGrid& grid = bind::check<PathGrid>(L, 1);
    const bind::ScriptTable sources = bind::ScriptTable::argument(L, 2);
    const std::optional<double> diagonal_cost = check_diagonal_cost(L, 3);
    const auto count = static_cast<std::size_t>(sources.length());
    for (std::size_t i = 1; i <= count; ++i) {  // every entry checked before anything is made
        const bind::ScriptTable source = sources.push_table(static_cast<lua_Integer>(i));
        const int line = source.integer(1);
        const int column = source.integer(2);
        if (!grid.in_grid(line, column)) {
            bind::errors::cell_outside(L, 2, line, column, grid.lines(), grid.columns(), "grid");
        }
        lua_pop(L, 1);
    }
    bind::guarded(L, [&] {
        std::vector<GridCell> cells(count);
        for (std::size_t i = 0; i < count; ++i) {
            lua_rawgeti(L, sources.index(), static_cast<int>(i + 1));
            lua_rawgeti(L, -1, 1);
            lua_rawgeti(L, -2, 2);
            cells[i] = {bind::to_integer<int>(lua_tonumber(L, -2)), bind::to_integer<int>(lua_tonumber(L, -1))};
            lua_pop(L, 3);
        }
        bind::push_owned<DistanceMap>(L, grid.distance_map(cells, diagonal_cost));
        return 0;
    });
    note_outside_memory(L, grid_bytes(grid.lines(), grid.columns(), sizeof(double) + 1));
    return 1;
}

// PathGrid.decode(text): the grid that encode gave the text.
int decode(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* damage = nullptr;
    int lines = 0, columns = 0;
    bind::guarded(L, [&] {
        if (std::optional<PathGrid> grid = PathGrid::decode({text, size}, damage)) {
            lines = grid->lines();
            columns = grid->columns();
            bind::push_owned<PathGrid>(L, std::move(*grid));
        }
        return 0;
    });
    if (damage != nullptr) bind::errors::damaged_text(L, 1, "PathGrid", damage);
    note_outside_memory(L, grid_bytes(lines, columns, sizeof(double)));
    return 1;
}

// PathGrid.from_maze(maze, cost_by_glyph [, default_cost]): one cell per cell of the loaded maze, its
// cost looked up by its glyph (raw reads); glyphs without an entry get the default.
int from_maze(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    const bind::ScriptTable cost_by_glyph = bind::ScriptTable::argument(L, 2);
    const double default_cost = lua_isnoneornil(L, 3) ? 1.0 : check_cost(L, 3, "default_cost");
    const int lines = maze.height();
    const int columns = maze.width();
    PathGrid* grid = nullptr;
    bind::guarded(L, [&] {
        grid = &bind::push_owned<PathGrid>(L, lines, columns, default_cost);  // owned by the userdata from here
        return 0;
    });
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column) {
            const int glyph = maze.get_glyph(line, column);
            const double cost = cost_by_glyph.number(glyph, default_cost);
            if (!std::isfinite(cost)) cost_by_glyph.raise(glyph, "finite number");
            grid->set_cost(line, column, cost);
        }
    }
    note_outside_memory(L, grid_bytes(lines, columns, sizeof(double)));
    return 1;
}

// ---- DistanceMap ----

int distance(lua_State* L) {
    const DistanceMap& map = bind::check<DistanceMap>(L, 1);
    const GridCell cell = check_cell(L, map, 2);
    lua_pushnumber(L, map.distance(cell.line, cell.column));
    return 1;
}

// next_step(line, column): line and column of a neighbour one step closer, or nil.
int next_step(lua_State* L) {
    const DistanceMap& map = bind::check<DistanceMap>(L, 1);
    const GridCell cell = check_cell(L, map, 2);
    const std::optional<GridCell> step = map.next_step(cell.line, cell.column);
    if (!step) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, step->line);
    lua_pushinteger(L, step->column);
    return 2;
}

}  // namespace

void register_path_grid(bind::Namespace& ns) {
    ns.begin_class<PathGrid>("PathGrid")
        .constructor_function(&new_path_grid)
        .function("set_cost",         &set_cost)
        .function("get_cost",         &get_cost)
        .function("find_path",        &find_path)
        .function("distance_map",     &distance_map)
        .function("encode",           &PathGrid::encode)
        .static_function("decode",    &decode)
        .static_function("from_maze", &from_maze)
        .end_class()
      .begin_class<DistanceMap>("DistanceMap")
        .function("distance",         &distance)
        .function("next_step",        &next_step)
        .end_class();
}
