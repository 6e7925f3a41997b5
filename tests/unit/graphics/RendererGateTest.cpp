// RendererGateTest.cpp: nothing reaches the renderer or a texture past deferred glyph drawing, whether
// engine code asks the graphics context for the renderer or a script hands a renderer or texture to
// a bound function.
#include "app/host/LuaMain.h"
#include "script_api/ScriptApi.h"
#include "script_api/ScriptHandles.h"
#include "script_api/binding/Binding.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <thread>

using test_support::blue;
using test_support::red;
using test_support::rgb;

namespace {

// The pixel at (x, y) as the renderer holds it now, read without flushing anything.
test_support::Rgba raw_pixel(SDL_Renderer* renderer, int x, int y) {
    tw::Pixels pixels;
    std::string error;
    EXPECT_TRUE(tw::read_renderer_pixels(renderer, pixels, error)) << error;
    // Pixels are RGBA rows of width times four bytes, so in a 64-pixel-wide frame (3, 3) starts at
    // byte (3 * 64 + 3) * 4 = 780.
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) + static_cast<std::size_t>(x)) *
                   std::size_t{4};
    return {pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2], pixels.rgba[i + 3]};
}

class RendererGate : public test_support::PrintingTest {};

TEST_F(RendererGate, WhatIsPrintedWhileTheRendererIsOpenIsDrawnAtOnce) {
    // Printed before the gate opens, so it is only queued. with_renderer has to draw it before
    // handing out the renderer, and the red reading of 205 at (3, 3) checks that.
    g().print_block_at(red, blue, 'A', 1, 1, 0, 0, 0.0, 1.0);
    g().with_renderer([&](SDL_Renderer* renderer) {
        EXPECT_EQ(raw_pixel(renderer, 3, 3), rgb(205, 0, 0)) << "the gate opened before deferred glyphs were drawn";
        // Printed while the renderer is out, this glyph must reach the frame at once. The green
        // square filled over its cell afterwards then stays on top, whereas a glyph held back
        // until the gate closes would cover the green.
        g().print_block_at(red, blue, 'A', 1, 1, 1, 1, 0.0, 1.0);
        SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        SDL_Rect over{8, 8, 8, 8};
        SDL_RenderFillRect(renderer, &over);
    });
    EXPECT_EQ(r.pixel(8 + 3, 8 + 3), rgb(0, 255, 0)) << "a glyph printed inside the gate was drawn after it closed";
    g().print_block_at(red, blue, 'A', 1, 1, 2, 2, 0.0, 1.0);
    // Black here means the glyph at cell (2, 2) is still queued, since raw_pixel reads without
    // flushing.
    EXPECT_EQ(raw_pixel(r.renderer(), 16 + 3, 16 + 3), rgb(0, 0, 0))
        << "printing after the gate closed is deferred again";
}

TEST_F(RendererGate, ScriptsHandingOverTheRendererOrATextureFindDeferredDrawingDone) {
    LuaMain host;
    lua_State* L = host.get_lua_state();
    luaL_openlibs(L);
    set_up_basic_tw_libraries(&host);
    set_up_ui_tw_libraries(&host, nullptr);
    // Probes that look at the frame without flushing, as an SDL function would.
    bind::Namespace::global(L, "probe")
        .function("renderer", [](SDL_Renderer* renderer) { return raw_pixel(renderer, 3, 3).r; })
        .function("texture", [](SDL_Texture&) { return raw_pixel(standard_graphics_context()->with_renderer(
                                                          [](SDL_Renderer* renderer) { return renderer; }), 3, 3).r; });
    // The script reaches the graphics object, the renderer and a texture only through these
    // globals. Handing renderer or texture to a bound function is what must flush the queued
    // glyphs.
    push_graphics(L, &g());
    lua_setglobal(L, "g");
    bind::push_ref(L, r.renderer());
    lua_setglobal(L, "renderer");
    push_script_texture(L, SDL_CreateTexture(r.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4));
    lua_setglobal(L, "texture");
    const char* script = R"(
        local red = zari.colour.RED.simple_colour
        local results = {}
        g:set_bg_colour(zari.colour.BLUE.simple_colour)  -- the last fill's colour is the colour of the clear
        g:go_to(0, 0) g:set_fg_colour(red) zari_cpp.print_glyph(g, 65)
        results[1] = probe.renderer(renderer)
        g:go_to(0, 0) g:set_fg_colour(0) zari_cpp.print_glyph(g, 65)
        results[2] = probe.texture(texture)
        g:go_to(0, 0) g:set_fg_colour(red) zari_cpp.print_glyph(g, 65)
        zari_cpp.SDL_RenderClear(renderer)
        return table.concat(results, " ")
    )";
    ASSERT_EQ(luaL_dostring(L, script), LUA_OK) << lua_tostring(L, -1);
    // 205 shows the red glyph was drawn before probe.renderer read the frame. 0 is the red part of
    // the second print's foreground colour, as probe.texture sees it.
    EXPECT_STREQ(lua_tostring(L, -1), "205 0");
    // Handing renderer to SDL_RenderClear flushes the third, red glyph first, so the clear comes
    // after it and the frame ends blue.
    EXPECT_EQ(raw_pixel(r.renderer(), 3, 3), rgb(0, 0, 205)) << "the clear came before the glyph printed first";
}

TEST_F(RendererGate, OtherThreadsCannotFlushTheStandardContext) {
    g().print_block_at(red, blue, 'A', 1, 1, 0, 0, 0.0, 1.0);
    // A flush from another thread leaves the queued glyph undrawn; only the flush on this thread
    // draws it.
    std::thread([] { flush_standard_graphics_context(); }).join();
    EXPECT_EQ(raw_pixel(r.renderer(), 3, 3), rgb(0, 0, 0));
    flush_standard_graphics_context();
    EXPECT_EQ(raw_pixel(r.renderer(), 3, 3), rgb(205, 0, 0));
}

}  // namespace
