// ScriptHandlesTest.cpp: surfaces that scripts own are freed once, by their collector or by the
// function that takes them back, and engine-owned surfaces cannot be taken.
#include "script_api/ScriptHandles.h"
#include "script_api/binding/Binding.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace {

int take_and_free(lua_State* L) {
    SDL_FreeSurface(take_script_surface(L, 1));
    return 0;
}

class ScriptHandles : public testing::Test {
protected:
    ScriptHandles() {
        luaL_openlibs(L);
        bind::Namespace::global(L, "api")
            .function("take", &take_and_free)
            .function("width", [](SDL_Surface& s) { return s.w; })
            .begin_class<SDL_Surface>("SDL_Surface")
            .end_class();
    }
    ~ScriptHandles() override { state.reset(); }

    std::string run(const char* code) {
        if (luaL_dostring(L, code) != LUA_OK) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }
    void set_global(const char* name) { lua_setglobal(L, name); }

    std::unique_ptr<lua_State, decltype(&lua_close)> state{luaL_newstate(), &lua_close};
    lua_State* L = state.get();
};

// A surface whose reference count shows how often it was freed (SDL frees at 0).
SDL_Surface* counted_surface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    ++s->refcount;  // one reference stays with the test
    return s;
}

TEST_F(ScriptHandles, TheCollectorFreesASurfaceTheScriptDropped) {
    SDL_Surface* s = counted_surface();
    push_script_surface(L, s);
    set_global("s");
    EXPECT_EQ(run("assert(api.width(s) == 3) s = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(s->refcount, 1);
    SDL_FreeSurface(s);
}

TEST_F(ScriptHandles, ATakenSurfaceIsFreedOnceAndItsHandleRefusesEveryUse) {
    SDL_Surface* s = counted_surface();
    push_script_surface(L, s);
    set_global("s");
    EXPECT_EQ(run("api.take(s)"), "");
    EXPECT_EQ(s->refcount, 1);
    EXPECT_EQ(run("api.width(s)"),
              "[string \"api.width(s)\"]:1: bad argument #1 to 'width' (SDL_Surface expected, got a destroyed object)");
    EXPECT_EQ(run("api.take(s)"),
              "[string \"api.take(s)\"]:1: bad argument #1 to 'take' (SDL_Surface expected, got a destroyed object)");
    EXPECT_EQ(run("s = nil collectgarbage()"), "");
    state.reset();
    EXPECT_EQ(s->refcount, 1);  // neither the collector nor closing the state freed it again
    SDL_FreeSurface(s);
}

TEST_F(ScriptHandles, EngineSurfacesAreNotTheScriptsToFree) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    bind::push_ref(L, s);
    set_global("engine");
    EXPECT_EQ(run("api.take(engine)"),
              "[string \"api.take(engine)\"]:1: bad argument #1 to 'take' (SDL_Surface is owned by the engine)");
    EXPECT_EQ(run("assert(api.width(engine) == 3)"), "");
    state.reset();
    SDL_FreeSurface(s);
}

}  // namespace
