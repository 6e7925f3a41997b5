// MazeApi.cpp: registration of PresentationMaze and MapFinder, and the wrappers that read script
// tables: the maze grid (read raw, so no script code runs while base elements are replaced) and the
// map transform's lookup tables (read as a script would, metamethods included).
//
// Parts handed to scripts keep their presentation alive, so a script may drop the presentation and go
// on using them: a cell's list and the mobs list as child handles of the draw-list interface, a finder
// through its userdata's user value.
#include "script_api/MazeApi.h"

#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "app/host/ScriptValueBinding.h"
#include "graphics/MyGraphics.h"
#include "scene/MapUtils.h"
#include "scene/MazeMessages.h"
#include "scene/PresentationMaze.h"
#include "script_api/ColourArgument.h"
#include "script_api/DrawListApi.h"
#include "script_api/SimpleColourArgument.h"
#include "script_api/binding/Binding.h"
#include "script_api/binding/ScriptTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using MapUtils::MapFinder;

// The application's router for its own main state; null in a Lua thread's state, which must not
// touch the main thread's registries (only the application's state pointer is read, never its data).
tw::InputRouter* router_for(lua_State* L) {
    GameApplication* app = application_instance();
    if (app == nullptr) {
        return nullptr;
    }
    return bind::main_thread(L) == app->lua_main().get_lua_state() ? &app->input_router() : nullptr;
}

// PresentationMaze(requested_width, requested_height)
int new_presentation(lua_State* L) {
    lua_remove(L, 1);  // the class table
    const double width = bind::check_number(L, 1);
    const double height = bind::check_number(L, 2);
    tw::InputRouter* router = router_for(L);
    return bind::guarded(L, [&] {
        if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
            throw std::invalid_argument(tw::maze_messages::request_not_usable);
        }
        bind::push_owned<PresentationMaze>(L, width, height, router);
        return 1;
    });
}

// MapFinder(presentation)
int new_finder(lua_State* L) {
    lua_remove(L, 1);
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    bind::push_owned<MapFinder>(L, &maze);
    bind::keep_alive(L, -1, 1);  // the finder keeps its presentation alive
    return 1;
}

// ---- cells of the loaded maze ----

// A name given as a template argument: "get_glyph".
template <std::size_t N>
struct FunctionName {
    constexpr FunctionName(const char (&text)[N]) { std::copy_n(text, N, name); }  // implicit: written as a literal
    char name[N];
};

// A cell method (line, column, ...) as scripts call it: a cell outside the loaded maze is a Lua error
// the script can catch, with check's text and the function's name. The engine's own calls (the map
// tools) keep check's fatal report.
template <FunctionName Name, auto Method>
struct OnLoadedCell;

template <FunctionName Name, class R, class... Rest, R (PresentationMaze::*Method)(int, int, Rest...)>
struct OnLoadedCell<Name, Method> {
    static R call(PresentationMaze& maze, int line, int column, Rest... rest) {
        const std::string refused = maze.range_error(line, column);
        if (!refused.empty()) {
            throw std::out_of_range(tw::maze_messages::refused_cell(Name.name, refused));
        }
        return (maze.*Method)(line, column, rest...);
    }
};

template <FunctionName Name, auto Method>
constexpr auto on_loaded_cell = &OnLoadedCell<Name, Method>::call;

// ---- load_current_maze ----

// An animation cell {interval_ms, glyph, glyph, ...}: numbers (numeric strings too) in traversal
// order, anything else skipped. The first number is the interval. Raw reads that cannot raise; an
// engine failure comes back as its message on the stack (false), to be raised by the caller once
// the frame list below holds no memory.
bool load_animation_cell(lua_State* L, PresentationMaze& maze, int line, int column, int cell) {
    try {
        std::optional<int> interval;
        std::vector<int> frames;
        lua_pushnil(L);
        while (lua_next(L, cell) != 0) {
            int is_number = 0;
            const lua_Number n = lua_tonumberx(L, -1, &is_number);
            lua_pop(L, 1);
            if (!is_number) continue;
            const int value = bind::to_integer<int>(n);
            if (!interval) interval = value;
            else frames.push_back(value);
        }
        maze.load_animation(line, column, interval.value_or(0), std::move(frames));
        return true;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        return false;
    }
}

// Reads one row; a cell that is neither a number, nil nor a table raises.
void load_row(lua_State* L, PresentationMaze& maze, int line, const bind::ScriptTable& row) {
    const int columns = static_cast<int>(std::min<lua_Integer>(row.length(), PresentationMaze::grid_columns));
    maze.set_loaded_columns(columns - 1);
    for (int column = 0; column < columns; ++column) {
        if (row.type(column + 1) == LUA_TTABLE) {
            const bind::ScriptTable cell = row.push_table(column + 1);
            if (!load_animation_cell(L, maze, line, column, cell.index())) {
                bind::errors::raise_with_position(L);
            }
            lua_pop(L, 1);
            continue;
        }
        const int glyph = row.integer(column + 1, 32);
        bind::guarded(L, [&] {
            maze.load_glyph(line, column, glyph);
            return 0;
        });
    }
}

// load_current_maze(table): the old base elements go first, whatever the argument is. The table is
// read raw: no script code runs while base elements are replaced.
int load_current_maze(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    maze.delete_base_elements();
    maze.set_loaded_lines(-1);  // empty until rows are read: each row read sets the width again
    maze.set_loaded_columns(-1);
    const bind::ScriptTable grid = bind::ScriptTable::argument(L, 2);
    const int lines = static_cast<int>(std::min<lua_Integer>(grid.length(), PresentationMaze::grid_lines));
    maze.set_loaded_lines(lines - 1);
    for (int line = 0; line < lines; ++line) {
        if (grid.type(line + 1) != LUA_TTABLE) {
            maze.set_loaded_lines(line - 1);  // a row that is not a table ends the maze
            return 0;
        }
        load_row(L, maze, line, grid.push_table(line + 1));
        lua_pop(L, 1);
    }
    return 0;
}

// ---- parts that keep the presentation alive ----

int get_maze_draw_list(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    const int line = bind::check_integer(L, 2);
    const int column = bind::check_integer(L, 3);
    MazeDrawList* list = nullptr;
    bind::guarded(L, [&] {
        list = &maze.get_maze_draw_list(line, column);
        return 0;
    });
    tw::push_child_ref(L, list, 1);
    return 1;
}

int get_mobs_draw_list(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    tw::push_child_ref(L, &maze.get_mobs_draw_list(), 1);
    return 1;
}

// ---- field of view ----

// compute_fov(line, column, radius [, light_walls]): the number of visible cells.
int compute_fov(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);
    const int line = bind::check_integer(L, 2);
    const int column = bind::check_integer(L, 3);
    const double radius = bind::check_number(L, 4);
    const bool light_walls = lua_isnoneornil(L, 5) || lua_toboolean(L, 5) != 0;
    if (!maze.in_loaded_maze(line, column)) {
        bind::errors::cell_outside(L, 2, line, column, maze.height(), maze.width(), "loaded maze");
    }
    if (!(radius >= 0.0 && std::isfinite(radius))) {
        bind::errors::unexpected_value(L, 4, 4, "radius", "finite number of 0 or more");
    }
    int visible = 0;
    bind::guarded(L, [&] {
        visible = maze.compute_fov(line, column, radius, light_walls);
        return 0;
    });
    lua_pushinteger(L, visible);
    return 1;
}

// ---- map_transform ----

// A lookup's script error, left on top of the stack to be raised once no C++ frame is in the way.
struct LookupFailed {};

// t[k], honouring metamethods, in protected mode.
int index_value(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Tables at stack slots 2 (wall kinds), 3 (connectors) and 4 (tile sets); slot 5 holds the wall kind
// last found.
class ScriptTransformTables final : public MapUtils::MapTransformTables {
public:
    explicit ScriptTransformTables(lua_State* L) : L_(L) {}

    bool find_wall_kind(int glyph) override {
        push_lookup(wall_kinds, [&] { lua_pushnumber(L_, glyph); });
        const bool wall = !lua_isnil(L_, -1) && !(lua_type(L_, -1) == LUA_TNUMBER && lua_tonumber(L_, -1) == 0);
        lua_replace(L_, kind);
        return wall;
    }

    bool connects(int glyph) override {
        push_lookup(connectors, [&] { lua_pushnumber(L_, glyph); });
        const bool truthy = lua_toboolean(L_, -1) != 0;
        lua_pop(L_, 1);
        return truthy;
    }

    // A wall kind without a tile set, or a tile set without the piece asked for, is the script's
    // mistake: a Lua error naming the kind. A piece that is there but no number leaves the cell as it is.
    std::optional<int> tile(unsigned flags) override {
        push_lookup(tile_sets, [&] { lua_pushvalue(L_, kind); });
        const int tile_set = lua_gettop(L_);
        if (lua_type(L_, tile_set) != LUA_TTABLE && lua_type(L_, tile_set) != LUA_TUSERDATA) {
            throw std::invalid_argument(
                tw::maze_messages::missing_tile_set(kind_text(), luaL_typename(L_, tile_set)));
        }
        const unsigned piece = flags + 1;
        push_lookup(tile_set, [&] { lua_pushnumber(L_, piece); });
        if (lua_isnil(L_, -1)) {
            throw std::invalid_argument(tw::maze_messages::missing_tile(kind_text(), piece));
        }
        std::optional<int> tile;
        if (lua_type(L_, -1) == LUA_TNUMBER) {
            tile = bind::to_integer<int>(lua_tonumber(L_, -1));
        }
        lua_pop(L_, 2);
        return tile;
    }

    static constexpr int wall_kinds = 2;
    static constexpr int connectors = 3;
    static constexpr int tile_sets = 4;
    static constexpr int kind = 5;

private:
    // The wall kind as messages show it: 'wood', 3, or its type.
    std::string kind_text() const {
        switch (lua_type(L_, kind)) {
            case LUA_TSTRING: return "'" + std::string(lua_tostring(L_, kind)) + "'";
            case LUA_TNUMBER: return tw::maze_messages::number_text(lua_tonumber(L_, kind));
            default: return std::string("of type ") + luaL_typename(L_, kind);
        }
    }

    template <class PushKey>
    void push_lookup(int table, PushKey push_key) {
        lua_pushcfunction(L_, &index_value);
        lua_pushvalue(L_, table);
        push_key();
        if (lua_pcall(L_, 2, 1, 0) != LUA_OK) {
            throw LookupFailed{};
        }
    }

    lua_State* L_;
};

}  // namespace

int lua_map_transform(lua_State* L) {
    PresentationMaze& maze = bind::check<PresentationMaze>(L, 1);  // on the stack: alive throughout
    lua_settop(L, ScriptTransformTables::tile_sets);
    lua_pushnil(L);  // the wall kind
    bool lookup_failed = false;
    bind::guarded(L, [&] {
        try {
            ScriptTransformTables tables(L);
            MapUtils::map_transform(maze, tables);
        } catch (const LookupFailed&) {
            lookup_failed = true;
        }
        return 0;
    });
    if (lookup_failed) {
        return lua_error(L);  // the script's own error value, as it raised it
    }
    return 0;
}

void register_maze_classes(bind::Namespace& ns) {
    ns.begin_class<PresentationMaze>("PresentationMaze")
        .constructor_function(&new_presentation)
        .function("set_default_maze_colours", [](PresentationMaze& maze, tw::SimpleColourNumber fg, tw::ScriptColour bg) {
                      maze.set_default_maze_colours(tw::index_of(fg), bg.colour);
                  })
        .function("load_current_maze",        &load_current_maze)
        .function("set_offset",               &PresentationMaze::set_offset)
        .function("get_line_offset",          &PresentationMaze::get_line_offset)
        .function("get_column_offset",        &PresentationMaze::get_column_offset)
        .function("width",                    &PresentationMaze::width)
        .function("height",                   &PresentationMaze::height)
        .function("get_glyph",                on_loaded_cell<"get_glyph", &PresentationMaze::get_glyph>)
        .function("set_glyph",                on_loaded_cell<"set_glyph", &PresentationMaze::set_glyph>)
        .function("update_glyph",             on_loaded_cell<"update_glyph", &PresentationMaze::update_glyph>)
        .function("update_layer",             on_loaded_cell<"update_layer", &PresentationMaze::update_layer>)
        .function("set_rotation",             on_loaded_cell<"set_rotation", &PresentationMaze::set_rotation>)
        .function("line_of_sight",            &PresentationMaze::line_of_sight)
        .function("compute_fov",              &compute_fov)
        .function("is_in_fov",                &PresentationMaze::is_in_fov)
        .function("was_seen",                 &PresentationMaze::was_seen)
        .function("forget_seen",              &PresentationMaze::forget_seen)
        .function("set_rect",                 &PresentationMaze::set_rect)
        .function("zoom",                     &PresentationMaze::zoom)
        .function("set_render_option",        &PresentationMaze::set_render_option)
        .end_class()
        .begin_class<MapFinder>("MapFinder")
        .constructor_function(&new_finder)
        .function("add_target",               &MapFinder::add_target)
        .function("find_anywhere",            &MapFinder::find_anywhere)
        .property("line",                     &MapFinder::line)
        .property("column",                   &MapFinder::column)
        .end_class();
}

void register_maze_ui_members(bind::Namespace& ns) {
    ns.begin_class<PresentationMaze>("PresentationMaze")
        .function("set_maze_colours",         [](PresentationMaze& maze, int line, int column, tw::SimpleColourNumber fg,
                                                 tw::ScriptColour bg) {
                      maze.set_maze_colours(line, column, tw::index_of(fg), bg.colour);
                  })
        .function("get_maze_draw_list",       &get_maze_draw_list)
        .function("get_mobs_draw_list",       &get_mobs_draw_list)
        .function("set_view_layer",           &PresentationMaze::set_view_layer)
        .function("print",                    &PresentationMaze::print)
        .function("print_selected",           &PresentationMaze::print_selected)
        .function("set_click_callback",       &PresentationMaze::set_click_callback)
        .function("GetAvailableLevelWidth",   &PresentationMaze::GetAvailableLevelWidth)
        .function("GetAvailableLevelHeight",  &PresentationMaze::GetAvailableLevelHeight)
        .function("GetCellSize",              &PresentationMaze::GetCellSize)
        .end_class();
}
