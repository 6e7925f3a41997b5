// MazeApi.h: the script face of the maze presentation, the map finder and the map transform.
#pragma once

struct lua_State;

namespace bind {
class Namespace;
}

// Every engine-prepared state (Lua threads too): PresentationMaze with its basic members (field of
// view included), MapFinder.
void register_maze_classes(bind::Namespace& ns);
// The main state with UI: drawing, clicks, cell lists, the mobs list and colours per cell.
void register_maze_ui_members(bind::Namespace& ns);
// map_transform(presentation, wall_kinds, connectors, tile_sets)
int lua_map_transform(lua_State* L);
