// glyph_grid_bench.cpp: CPU time per frame for a full grid of glyphs printed cell by cell from Lua
// through the graphics context: every cell an opaque background in its own colour and a glyph tinted
// in its own colour, 16-pixel cells, 80 x 45 and 160 x 90, on SDL's default renderer (OpenGL) and
// on its software renderer. Pacing is off: frames run back to back and are presented.
#include "app/LuaMain.h"
#include "graphics/MyGraphics_render.h"
#include "script_api/ScriptApi.h"

#include <lua.hpp>

#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// White glyph shapes on a transparent 16 x 16-pixel cell, 256 of them.
void load_glyph_page(SDL_Renderer* renderer, MyGraphics_render& graphics) {
    constexpr int cell = 16, size = cell * 16;
    std::vector<std::uint32_t> pixels(size * size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int code = (y / cell) * 16 + x / cell;
            int cx = x % cell, cy = y % cell;
            bool on = cx > 2 && cx < 13 && cy > 2 && cy < 13 && ((cx * 7 + cy * 3 + code) % 5 != 0);
            pixels[static_cast<std::size_t>(y * size + x)] = on ? 0xFFFFFFFFu : 0u;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    GameTexInfo info;
    info.characters_per_line = 16;
    info.glyph_size = cell;
    info.glyph_set_lines = 16;
    info.texture = share_texture(texture);
    graphics.overwrite_GameTexInfo(0, &info);
}

constexpr const char* grid_script = R"(
local g, columns, lines = ...
local v = zari_cpp.Viewport()
v:SetRect(0, 0, columns * 16, lines * 16)
v:SetCellSize(16)
g:set_viewport(v)
local fg, bg = {}, {}
for i = 1, columns * lines do
    local c = zari_cpp.SDL_Color()
    c.r, c.g, c.b, c.a = (i * 37) % 256, (i * 91) % 256, (i * 13) % 256, 255
    fg[i] = c
    local b = zari_cpp.SDL_Color()
    b.r, b.g, b.b, b.a = (i * 11) % 256, (i * 5) % 256, (i * 71) % 256, 255
    bg[i] = b
end
local print_glyph = zari_cpp.print_glyph
return function(frame)
    local i = 1
    for line = 0, lines - 1 do
        g:go_to(line, 0)
        for column = 0, columns - 1 do
            g:set_fg_fullcolour(fg[i])
            g:set_bg_fullcolour(bg[i])
            print_glyph(g, 33 + (i + frame) % 90)
            i = i + 1
        end
    end
end
)";

void run(const char* driver, int columns, int lines, int frames) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, columns * 16, lines * 16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        std::printf("%-9s %3d x %-3d  renderer unavailable: %s\n", driver, columns, lines, SDL_GetError());
        SDL_DestroyWindow(window);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    {
        MyGraphics_render graphics(renderer);
        set_standard_graphics_context(&graphics);
        load_glyph_page(renderer, graphics);

        LuaMain host;
        lua_State* L = host.get_lua_state();
        luaL_openlibs(L);
        set_up_basic_tw_libraries(&host);
        set_up_ui_tw_libraries(&host, nullptr);
        if (luaL_loadstring(L, grid_script) != LUA_OK) {
            std::printf("script: %s\n", lua_tostring(L, -1));
            return;
        }
        push_graphics(L, &graphics);
        lua_pushnumber(L, columns);
        lua_pushnumber(L, lines);
        if (lua_pcall(L, 3, 1, 0) != LUA_OK) {
            std::printf("script: %s\n", lua_tostring(L, -1));
            return;
        }
        auto frame = [&](int n) {
            graphics.clear_screen(SDL_Color{0, 0, 0, 255});
            lua_pushvalue(L, -1);
            lua_pushnumber(L, n);
            lua_call(L, 1, 0);
            graphics.present();
        };
        for (int n = 0; n < 5; ++n) {
            frame(n);  // warm-up
        }
        double start = cpu_seconds();
        for (int n = 0; n < frames; ++n) {
            frame(n);
        }
        double per_frame_ms = (cpu_seconds() - start) * 1000.0 / frames;
        std::printf("%-9s %3d x %-3d  %8.2f ms CPU per frame  (%d frames, %d cells each)\n", driver, columns, lines,
                    per_frame_ms, frames, columns * lines);
        set_standard_graphics_context(nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}  // namespace

int main(int argc, char* argv[]) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("Glyph grid, printed cell by cell from Lua (16-pixel cells, own colours per cell)\n");
    for (const char* driver : {"opengl", "software"}) {
        run(driver, 80, 45, frames);
        run(driver, 160, 90, frames / 2 > 0 ? frames / 2 : 1);
    }
    SDL_Quit();
    return 0;
}
