// ScriptHandles.cpp: userdata that own SDL surfaces and textures, and taking them back out.
// A userdata of ours starts with the binding layer's Instance; an owning one records how to release
// its object, which is how a script's handle is told from an engine object of the same class.
#include "script_api/ScriptHandles.h"

#include "graphics/MyGraphics_render.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace {

void free_surface(void* surface) { SDL_FreeSurface(static_cast<SDL_Surface*>(surface)); }
void free_texture(void* texture) { destroy_script_texture(static_cast<SDL_Texture*>(texture)); }

template <class T>
void push_owning(lua_State* L, T* object, void (*release)(void*)) {
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, bind::detail::class_key<T>());
    bind::detail::Instance* instance = bind::detail::new_instance(L, lua_gettop(L), 0, 1, nullptr);
    instance->object = object;
    instance->destroy = release;
    lua_remove(L, -2);  // the metatable
}

template <class T>
T* take_owned(lua_State* L, int idx, void (*release)(void*)) {
    T* object = &bind::check<T>(L, idx);  // nil, another class and an emptied userdata raise here
    auto* instance = static_cast<bind::detail::Instance*>(lua_touserdata(L, idx));
    if (instance->destroy != release) {
        luaL_argerror(L, idx, lua_pushfstring(L, "%s is owned by the engine", bind::detail::registered_type_name(L, idx)));
    }
    instance->object = nullptr;
    instance->destroy = nullptr;
    return object;
}

}  // namespace

void push_script_surface(lua_State* L, SDL_Surface* surface) { push_owning(L, surface, &free_surface); }
void push_script_texture(lua_State* L, SDL_Texture* texture) { push_owning(L, texture, &free_texture); }

SDL_Surface* take_script_surface(lua_State* L, int idx) { return take_owned<SDL_Surface>(L, idx, &free_surface); }
SDL_Texture* take_script_texture(lua_State* L, int idx) { return take_owned<SDL_Texture>(L, idx, &free_texture); }

void destroy_script_texture(SDL_Texture* texture) {
    flush_standard_graphics_context();
    SDL_DestroyTexture(texture);
}
