// SoundApi.h: what scripts see of the sound manager: the classes Mix_Music, Mix_Chunk and
// MySoundManager, and the table zari.sound that holds the application's manager.
#pragma once

struct lua_State;
class MySoundManager;

namespace bind {
class Namespace;
}

// zari_cpp.Mix_Music, zari_cpp.Mix_Chunk, zari_cpp.MySoundManager (none can be made by scripts).
void register_sound_api(bind::Namespace& ns);
// Pushes a new table whose entry `manager` refers to the manager (Lua never destroys it).
void push_sound_table(lua_State* L, MySoundManager& manager);
