// MazeScriptNames.h: the maze's script names in a bare Lua state, with what its UI members hand out or
// take registered as the UI libraries register them, for tests and fuzzers that drive a maze by script.
#pragma once

#include "graphics/MyGraphics.h"
#include "script_api/DrawListApi.h"
#include "script_api/MazeApi.h"
#include "script_api/binding/Binding.h"

#include <SDL.h>

namespace test_support {

inline void register_maze_script_names(bind::Namespace& ns) {
    register_maze_classes(ns);
    ns.function("map_transform", &lua_map_transform)
        .begin_class<MyGraphics>("MyGraphics")
        .end_class()
        .begin_class<SDL_Color>("SDL_Color")
        .constructor<>()
        .end_class();
    register_draw_list_classes(ns);
    register_maze_ui_members(ns);
}

}  // namespace test_support
