// MazeFuzzer.cpp: maze tables and map-transform tables built from the input, loaded, transformed,
// edited, drawn to a recording graphics context and asked line-of-sight questions, all through the
// script names. Script errors are expected (bad cells, cells outside the loaded maze or the grid,
// lookups that fail, missing tile sets); crashes, sanitizer reports and fatal stops are not.
//
// Every run starts from a fresh Lua state and a fresh presentation, so a finding replays from its input
// alone. What made a run slow was the presentation's 3.5 MB: fresh pages from the kernel, a check per
// cell while its grids were filled, and the sanitizer's unmapping at the end. Its memory is now kept
// from run to run (reusing_alloc) and its grids are filled line by line.
#include "scene/MazeDrawList.h"
#include "scene/PresentationMaze.h"
#include "script_api/binding/Binding.h"
#include "unit/scene/RecordingGraphics.h"
#include "unit/script_api/MazeScriptNames.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

// What the maze's script face asks of the application, without one: nothing registers for clicks,
// no callback runs.
class GameApplication;
GameApplication* application_instance() { return nullptr; }

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int small(int limit) { return byte() % limit; }
    double number() {
        switch (byte() % 8) {
            case 0: return static_cast<double>(static_cast<std::int8_t>(byte()));
            case 1: return byte() / 16.0;
            case 2: return -1e30;
            case 3: return 3e9;
            case 4: return static_cast<double>(byte()) * 3.7 - 200.0;
            default: return byte() % 24;
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Pushes a cell value: a glyph, blank, a numeric string, an animation table, or a wrong value.
void push_cell(lua_State* L, Input& in) {
    switch (in.small(12)) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushnumber(L, 32); break;
        case 2: lua_pushstring(L, "66"); break;
        case 3: lua_pushboolean(L, 1); break;  // raises
        case 4: {
            const int n = in.small(5);
            lua_createtable(L, n, 0);
            for (int i = 1; i <= n; ++i) {
                if (in.small(4) == 0) lua_pushstring(L, "x");
                else lua_pushnumber(L, in.number());
                lua_rawseti(L, -2, i);
            }
            break;
        }
        default: lua_pushnumber(L, 33 + in.small(6)); break;  // few glyphs: the transform finds walls
    }
}

void push_maze_table(lua_State* L, Input& in) {
    const int lines = in.small(8) == 0 ? 201 + in.small(60) : in.small(12);
    lua_createtable(L, lines, 0);
    for (int line = 1; line <= lines; ++line) {
        if (in.small(16) == 0) {
            lua_pushstring(L, "not a row");
        } else {
            const int columns = in.small(10) == 0 ? 499 + in.small(8) : in.small(14);
            lua_createtable(L, columns, 0);
            for (int column = 1; column <= columns; ++column) {
                if (columns > 20) lua_pushnumber(L, 35);
                else push_cell(L, in);
                lua_rawseti(L, -2, column);
            }
        }
        lua_rawseti(L, -2, line);
    }
}

// wall_kinds, connectors and tile_sets; sometimes behind an __index function, sometimes broken.
void push_transform_tables(lua_State* L, Input& in) {
    lua_createtable(L, 0, 4);  // wall kinds
    for (int glyph = 33; glyph < 39; ++glyph) {
        if (in.small(2)) {
            lua_pushnumber(L, in.small(3));
            lua_rawseti(L, -2, glyph);
        }
    }
    lua_createtable(L, 0, 4);  // connectors
    for (int glyph = 33; glyph < 39; ++glyph) {
        lua_pushboolean(L, in.small(2));
        lua_rawseti(L, -2, glyph);
    }
    lua_createtable(L, 2, 0);  // tile sets by kind 1 and 2
    for (int kind = 1; kind <= 2; ++kind) {
        if (in.small(6) == 0) continue;  // a missing set: indexing nil raises
        lua_createtable(L, 16, 0);
        for (int i = 1; i <= 16; ++i) {
            if (in.small(5) == 0) lua_pushstring(L, "no tile");
            else lua_pushnumber(L, 33 + in.small(6));
            lua_rawseti(L, -2, i);
        }
        lua_rawseti(L, -2, kind);
    }
    if (in.small(4) == 0) {  // lookups through a function that may raise
        luaL_dostring(L, "return { __index = function(t, k) if k == 36 then error('lookup') end return nil end }");
        lua_setmetatable(L, -4);
    }
}

// Lua's allocator for the fuzzer's state, keeping one large block (the presentation's userdata, about
// 3.5 MB) from run to run instead of giving it back: a fresh block cost every run the kernel's page
// faults for it and the sanitizer's unmapping, most of what a run took.
struct LargeBlock {
    static constexpr std::size_t threshold = std::size_t{1} << 20;
    void* block = nullptr;
    std::size_t size = 0;
};
void* reusing_alloc(void* ud, void* ptr, std::size_t old_size, std::size_t new_size) {
    auto& kept = *static_cast<LargeBlock*>(ud);
    if (new_size == 0) {
        if (ptr != nullptr && old_size >= LargeBlock::threshold && kept.block == nullptr) {
            kept = {ptr, old_size};
        } else {
            std::free(ptr);
        }
        return nullptr;
    }
    if (ptr == nullptr && kept.block != nullptr && kept.size == new_size) {
        return std::exchange(kept.block, nullptr);
    }
    return std::realloc(ptr, new_size);
}

// Calls maze:<method>(args...) with the values on the stack above the method's arguments count.
void call_method(lua_State* L, const char* method, int nargs) {
    lua_getglobal(L, "maze");
    lua_getfield(L, -1, method);
    lua_insert(L, -2 - nargs);
    lua_insert(L, -1 - nargs);
    lua_pcall(L, nargs + 1, 0, 0);  // errors are expected
    lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    static LargeBlock kept;
    lua_State* L = lua_newstate(&reusing_alloc, &kept);
    luaL_openlibs(L);
    {
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        test_support::register_maze_script_names(ns);
    }
    test_support::RecordingGraphics graphics;
    luaL_dostring(L, "maze = zari_cpp.PresentationMaze(40, 20)");
    lua_getglobal(L, "maze");
    PresentationMaze& maze = bind::check<PresentationMaze>(L, -1);
    lua_settop(L, 0);

    while (!in.empty()) {
        switch (in.small(10)) {
            case 0:
                push_maze_table(L, in);
                call_method(L, "load_current_maze", 1);
                break;
            case 1:
                lua_getglobal(L, "zari_cpp");
                lua_getfield(L, -1, "map_transform");
                lua_getglobal(L, "maze");
                push_transform_tables(L, in);
                lua_pcall(L, 4, 0, 0);
                lua_settop(L, 0);
                break;
            case 2: {  // cells of the loaded maze, or just outside it (a Lua error)
                lua_pushnumber(L, in.small(maze.height() + 2) - 1);
                lua_pushnumber(L, in.small(maze.width() + 2) - 1);
                switch (in.small(5)) {
                    case 0:
                        lua_pushnumber(L, 33 + in.small(6));
                        lua_pushnumber(L, in.small(200));
                        lua_pushnumber(L, 1 + in.small(2));
                        lua_pushnumber(L, 1);
                        call_method(L, "set_glyph", 6);
                        break;
                    case 1:
                        lua_pushnumber(L, in.small(200) - 20);
                        call_method(L, "update_layer", 3);
                        break;
                    case 2:
                        lua_pushnumber(L, in.number());
                        call_method(L, "set_rotation", 3);
                        break;
                    case 3:
                        lua_pushnumber(L, in.small(300));
                        call_method(L, "update_glyph", 3);
                        break;
                    default: call_method(L, "get_glyph", 2); break;
                }
                break;
            }
            case 3:  // grid cells, inside or outside
                lua_pushnumber(L, in.number() * 10);
                lua_pushnumber(L, in.number() * 25);
                lua_pushnumber(L, in.small(200));
                call_method(L, "set_view_layer", 3);
                break;
            case 4: {
                lua_pushnumber(L, in.number());
                lua_pushnumber(L, in.number());
                lua_pushnumber(L, in.number());
                lua_pushnumber(L, in.number());
                call_method(L, "line_of_sight", 4);
                break;
            }
            case 5:
                lua_pushnumber(L, in.number());
                lua_pushnumber(L, in.number());
                call_method(L, "set_offset", 2);
                break;
            case 6:
                lua_pushnumber(L, in.small(5));
                call_method(L, "set_render_option", 1);
                lua_pushboolean(L, in.small(2));
                call_method(L, "zoom", 1);
                break;
            case 7:
                lua_pushnumber(L, in.number() * 10);
                lua_pushnumber(L, in.number() * 10);
                call_method(L, "get_maze_draw_list", 2);
                break;
            default:
                graphics.prints.clear();
                graphics.viewports.clear();
                bind::push_ref(L, static_cast<MyGraphics*>(&graphics));
                lua_pushnumber(L, in.number());
                lua_pushnumber(L, in.number() * 100);
                call_method(L, "print_selected", 3);
                break;
        }
    }
    lua_close(L);
    return 0;
}
