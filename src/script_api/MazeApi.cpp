// MazeApi.cpp: registration of PresentationMaze and MapFinder, and the wrappers that read script
// tables: the maze grid (read raw, so no script code runs while base elements are replaced) and the
// map transform's lookup tables (read as a script would, metamethods included).
//
// Parts handed to scripts keep their presentation alive, so a script may drop the presentation and go
// on using them: a cell's list and the mobs list as child handles of the draw-list interface, a finder
// through its userdata's user value.
#include "script_api/MazeApi.h"

#include "app/GameApplication.h"
#include "app/LuaMain.h"
#include "graphics/MyGraphics.h"
#include "scene/MapUtils.h"
#include "scene/MazeMessages.h"
#include "scene/PresentationMaze.h"
#include "script_api/ColourArgument.h"
#include "script_api/DrawListApi.h"
#include "script_api/ScriptValueBinding.h"
#include "script_api/SimpleColourArgument.h"
#include "script_api/binding/Binding.h"
#include "script_api/binding/ScriptTable.h"

#include <lua.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>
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
    const bind::ScriptTable grid = bind::ScriptTable::argument(L, 2);
    const int lines = static_cast<int>(std::min<lua_Integer>(grid.length(), PresentationMaze::grid_lines));
    maze.set_loaded_lines(lines - 1);
    if (lines <= 0) {
        maze.set_loaded_columns(-1);
        return 0;
    }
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

    std::optional<int> tile(unsigned flags) override {
        push_lookup(tile_sets, [&] { lua_pushvalue(L_, kind); });
        const int tile_set = lua_gettop(L_);
        push_lookup(tile_set, [&] { lua_pushnumber(L_, flags + 1); });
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
        .function("get_glyph",                &PresentationMaze::get_glyph)
        .function("set_glyph",                &PresentationMaze::set_glyph)
        .function("update_glyph",             &PresentationMaze::update_glyph)
        .function("update_layer",             &PresentationMaze::update_layer)
        .function("set_rotation",             &PresentationMaze::set_rotation)
        .function("line_of_sight",            &PresentationMaze::line_of_sight)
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
