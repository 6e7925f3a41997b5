// glyph_grid_bench.cpp: CPU time per frame for a full grid of glyphs printed cell by cell from Lua
// through the graphics context: every cell an opaque background in its own colour and a glyph tinted
// in its own colour, 16-pixel cells, 80 x 45 and 160 x 90, on SDL's OpenGL renderer and on its
// software renderer. Pacing is off: frames run back to back and are presented.
//
// Beside the engine it measures, in the same run and on the same window, texture and colours, a
// plain-SDL reference that draws the grid as two SDL_RenderGeometry calls built in C (the floor the
// SDL renderer allows), and the engine drawing copy by copy. The three take turns over several
// rounds and the best round of each is printed. CPU time is the whole process's, so a renderer's
// worker threads count. Run it with the offscreen video driver and under Xvfb: the two take
// different roads through Mesa.
#include "BenchSupport.h"
#include "GlyphGridScript.h"

#include "app/host/LuaMain.h"
#include "graphics/MyGraphics_render.h"
#include "script_api/ScriptApi.h"

#include <lua.hpp>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int cell = 16;

SDL_Color foreground(int i) {
    return SDL_Color{static_cast<Uint8>((i * 37) % 256), static_cast<Uint8>((i * 91) % 256),
                     static_cast<Uint8>((i * 13) % 256), 255};
}
SDL_Color background(int i) {
    return SDL_Color{static_cast<Uint8>((i * 11) % 256), static_cast<Uint8>((i * 5) % 256),
                     static_cast<Uint8>((i * 71) % 256), 255};
}

// The reference: what a C program does at the least, the same grid as two geometry calls.
class ReferenceGrid {
public:
    ReferenceGrid(SDL_Renderer* renderer, SDL_Texture* texture, int columns, int lines)
        : renderer_(renderer), texture_(texture), columns_(columns), lines_(lines) {}

    void frame(int n) {
        backgrounds_.clear();
        glyphs_.clear();
        constexpr float uv = 1.0f / 16.0f;
        for (int line = 0, i = 1; line < lines_; ++line) {
            for (int column = 0; column < columns_; ++column, ++i) {
                const float x = static_cast<float>(column * cell), y = static_cast<float>(line * cell);
                const int code = 33 + (i + n) % 90;
                const float u = static_cast<float>(code % 16) * uv, v = static_cast<float>(code / 16) * uv;
                quad(backgrounds_, x, y, background(i), 0, 0, 0);
                quad(glyphs_, x, y, foreground(i), u, v, uv);
            }
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderGeometry(renderer_, nullptr, backgrounds_.data(), static_cast<int>(backgrounds_.size()), nullptr, 0);
        SDL_RenderGeometry(renderer_, texture_, glyphs_.data(), static_cast<int>(glyphs_.size()), nullptr, 0);
        // As the engine presents: on the offscreen driver Mesa otherwise leaves the frame undrawn
        // (and keeps it in memory), which would make the reference look cheaper than drawing is.
        present_renderer(renderer_);
    }

private:
    static void quad(std::vector<SDL_Vertex>& out, float x, float y, SDL_Color c, float u, float v, float size) {
        const float s = static_cast<float>(cell);
        out.push_back({{x, y}, c, {u, v}});
        out.push_back({{x + s, y}, c, {u + size, v}});
        out.push_back({{x, y + s}, c, {u, v + size}});
        out.push_back({{x, y + s}, c, {u, v + size}});
        out.push_back({{x + s, y}, c, {u + size, v}});
        out.push_back({{x + s, y + s}, c, {u + size, v + size}});
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    int columns_, lines_;
    std::vector<SDL_Vertex> backgrounds_, glyphs_;
};

template <class Frame>
double cpu_ms_per_frame(int frames, Frame&& frame) {
    double start = bench::cpu_seconds();
    for (int n = 0; n < frames; ++n) {
        frame(n);
    }
    return (bench::cpu_seconds() - start) * 1000.0 / frames;
}

constexpr const char* grid_script = R"(
local g, columns, lines = ...
local v = zari_cpp.Viewport()
v:SetRect(0, 0, columns * 16, lines * 16)
v:SetCellSize(16)
g:set_viewport(v)
local print_grid = glyph_grid(columns, lines)
return function(frame) print_grid(g, frame) end
)";

void run(const char* driver, int columns, int lines, int frames, int rounds) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, columns * cell, lines * cell, SDL_WINDOW_HIDDEN);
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
        SDL_Texture* texture = bench::load_glyph_page(renderer, graphics, cell);

        LuaMain host;
        lua_State* L = host.get_lua_state();
        luaL_openlibs(L);
        set_up_basic_tw_libraries(&host);
        set_up_ui_tw_libraries(&host, nullptr);
        if (luaL_dostring(L, bench::glyph_grid_lua) != LUA_OK || luaL_loadstring(L, grid_script) != LUA_OK) {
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
        auto engine_frame = [&](int n) {
            graphics.clear_screen(SDL_Color{0, 0, 0, 255});
            lua_pushvalue(L, -1);
            lua_pushnumber(L, n);
            lua_call(L, 1, 0);
            graphics.present();
        };
        ReferenceGrid reference(renderer, texture, columns, lines);
        auto reference_frame = [&](int n) { reference.frame(n); };

        double best_reference = 1e30, best_engine = 1e30, best_one_by_one = 1e30;
        for (int round = 0; round < rounds; ++round) {
            cpu_ms_per_frame(3, reference_frame);  // warm-up of each variant
            best_reference = std::min(best_reference, cpu_ms_per_frame(frames, reference_frame));
            graphics.use_vertex_batches(true);
            cpu_ms_per_frame(3, engine_frame);
            best_engine = std::min(best_engine, cpu_ms_per_frame(frames, engine_frame));
            graphics.use_vertex_batches(false);
            cpu_ms_per_frame(3, engine_frame);
            best_one_by_one = std::min(best_one_by_one, cpu_ms_per_frame(frames, engine_frame));
        }
        graphics.use_vertex_batches(true);
        std::printf("%-9s %3d x %-3d  reference %7.2f ms   engine %7.2f ms (%.2fx, %s)   "
                    "copy by copy %7.2f ms (%.2fx)\n",
                    driver, columns, lines, best_reference, best_engine, best_engine / best_reference,
                    graphics.draws_vertex_batches() ? "vertex batches" : "copy by copy", best_one_by_one,
                    best_one_by_one / best_reference);
        set_standard_graphics_context(nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}  // namespace

int main(int argc, char* argv[]) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* only = argc > 3 ? argv[3] : nullptr;  // one renderer only, for profiling
    frames = std::max(frames, 2);
    rounds = std::max(rounds, 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("SDL: %s\n", SDL_GetError());
        return 1;
    }
    const char* video = SDL_GetCurrentVideoDriver();
    std::printf("Glyph grid, printed cell by cell from Lua (16-pixel cells, own colours per cell), video driver %s\n"
                "CPU ms per frame, best of %d rounds; the engine's times also as a multiple of the reference\n",
                video ? video : "?", rounds);
    for (const char* driver : {"opengl", "software"}) {
        if (only != nullptr && std::string_view(only) != driver) {
            continue;
        }
        run(driver, 80, 45, frames, rounds);
        run(driver, 160, 90, frames / 2, rounds);
    }
    SDL_Quit();
    return 0;
}
