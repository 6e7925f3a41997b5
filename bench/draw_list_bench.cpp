// draw_list_bench.cpp: CPU time per frame for 5,000 shown elements of one draw list rendered every
// frame, beside the same 5,000 glyphs printed directly through the graphics context in the same order
// with the same colours, so the list's own bookkeeping (layer-order check, per-element state, parts)
// shows as the difference. On SDL's default renderer (OpenGL) and on its software renderer; frames run
// back to back, alternating between the two ways, and each ends with a one-pixel read-back so that its
// drawing is finished (and billed) within it.
//
// Then the time to give one element 8,000 compound-glyph parts one by one (layers cycling), beside
// sorting the same parts by layer once: the cost of keeping the drawing order while parts arrive.
#include "BenchSupport.h"

#include "graphics/Colour.h"
#include "graphics/MyGraphics_render.h"
#include "scene/DrawList.h"
#include "scene/DrawListElement.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr int element_count = 5000;
constexpr int columns = 100;  // 100 x 50 cells of 16 pixels
constexpr int lines = element_count / columns;
constexpr int cell = 16;

// The median CPU milliseconds of each of two frame kinds, run alternately frame by frame, so that the
// drift of the driver's own cost over a run (and other load on the machine) falls on both alike.
template <class FrameA, class FrameB>
std::pair<double, double> median_ms(FrameA&& a, FrameB&& b, int frames) {
    std::vector<double> times_a, times_b;
    for (int n = -5; n < frames; ++n) {  // five frames of warm-up each
        double start = bench::cpu_seconds();
        a();
        double middle = bench::cpu_seconds();
        b();
        double end = bench::cpu_seconds();
        if (n >= 0) {
            times_a.push_back(middle - start);
            times_b.push_back(end - middle);
        }
    }
    auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2] * 1000.0;
    };
    return {median(times_a), median(times_b)};
}

// What a direct print needs of one glyph.
struct Glyph {
    int code;
    float line;
    float column;
    SDL_Color fg;
};

void run(const char* driver, int frames) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, columns * cell, lines * cell, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::printf("%-9s renderer unavailable: %s\n", driver, SDL_GetError());
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    {
        MyGraphics_render graphics(renderer);
        bench::load_glyph_page(renderer, graphics, cell);

        // Every cell one element with its own glyph, colour and one of four layers.
        DrawList list(nullptr);
        list.set_rect(0, 0, columns * cell, lines * cell);
        list.set_size(cell);
        std::vector<std::unique_ptr<DrawListElement>> elements;
        for (int i = 0; i < element_count; ++i) {
            SDL_Color fg{static_cast<Uint8>(i * 37), static_cast<Uint8>(i * 91), static_cast<Uint8>(i * 13), 255};
            elements.push_back(std::make_unique<DrawListElement>(&list, 33 + i % 90, static_cast<float>(i / columns),
                                                                 static_cast<float>(i % columns), i % 4, fg));
            elements.back()->show();
        }
        list.render_simple(&graphics);  // the first render sorts by layer; the direct prints use that order
        std::vector<Glyph> glyphs;
        for (const DrawListElement* e : list.shown_elements()) {
            glyphs.push_back({e->get_glyph(), e->get_line(), e->get_column(), tw::unpack_colour(e->fg_colour())});
        }

        // Reading a pixel back waits until the frame is really drawn: the GL driver draws on threads of
        // its own, and without the wait one frame's drawing would be billed to the next.
        auto finish = [&] {
            graphics.present();
            Uint32 pixel = 0;
            SDL_Rect one{0, 0, 1, 1};
            graphics.with_renderer([&](SDL_Renderer* r) { SDL_RenderReadPixels(r, &one, 0, &pixel, 4); });
        };
        auto direct_frame = [&] {
            graphics.clear_screen(SDL_Color{0, 0, 0, 255});
            graphics.set_viewport(list.viewport());
            for (const Glyph& glyph : glyphs) {
                graphics.set_bg_transparent();
                graphics.print_block_at(glyph.fg, SDL_Color{0, 0, 0, 0}, glyph.code, 1, 1, glyph.line, glyph.column,
                                        0.0, 1.0);
            }
            graphics.set_bg_opaque();
            finish();
        };
        auto list_frame = [&] {
            graphics.clear_screen(SDL_Color{0, 0, 0, 255});
            list.render_simple(&graphics);
            finish();
        };
        const auto [direct_ms, list_ms] = median_ms(direct_frame, list_frame, frames);
        std::printf("%-9s direct prints %7.3f ms   draw list %7.3f ms   list / direct %.3f   (median of %d frames each)\n",
                    driver, direct_ms, list_ms, list_ms / direct_ms, frames);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

void compound_parts(int parts) {
    DrawList list(nullptr);
    const SDL_Color white{255, 255, 255, 255};
    const double start = bench::cpu_seconds();
    {
        DrawListElement element(&list, 65, 0.0f, 0.0f, 0, white);
        for (int i = 0; i < parts; ++i) {
            element.new_compound_glyph(66, i % 7, true, 0.0f, 0.0f);
        }
    }
    const double added = bench::cpu_seconds() - start;

    const double reference_start = bench::cpu_seconds();
    std::vector<int> layers(static_cast<std::size_t>(parts));
    std::vector<std::uint32_t> order(static_cast<std::size_t>(parts));
    for (int i = 0; i < parts; ++i) {
        layers[static_cast<std::size_t>(i)] = i % 7;
    }
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return layers[a] < layers[b]; });
    const double sorted_once = bench::cpu_seconds() - reference_start;
    std::printf("%d compound parts added one by one %8.3f ms   the same parts sorted once %8.3f ms\n", parts,
                added * 1000.0, sorted_once * 1000.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    if (frames < 1 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("usage: draw_list_bench [frames >= 1] (SDL: %s)\n", SDL_GetError());
        return 1;
    }
    std::printf("%d shown elements of one draw list against the same glyphs printed directly, CPU per frame\n",
                element_count);
    for (const char* driver : {"opengl", "software"}) {
        run(driver, frames);
    }
    compound_parts(8000);
    SDL_Quit();
    return 0;
}
