// VertexBatchTest.cpp: backgrounds and glyphs drawn as vertex batches give exactly the pixels of
// drawing them one by one, in every case where the two could part: overlap, rotation and flips,
// oversize and negative sizes, sources beyond the texture, off-screen cells, alpha and dim, several
// textures taking turns, and the clip.
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using test_support::HeadlessRenderer;

namespace {

using test_support::blue;
using test_support::green;
using test_support::red;
// A background at alpha 100 of 255, so what lies beneath shows through and blending is compared
// too.
constexpr SDL_Color see_through{0, 0, 205, 100};

// One scene per test instance: name gives the test its name, and draw makes the same calls for
// both frames.
struct Scene {
    const char* name;
    std::function<void(MyGraphics_render&)> draw;
};

// A grid of cells, each its own background and tinted glyph, starting at cell (line, column).
void grid(MyGraphics_render& g, float line, float column, int lines, int columns) {
    for (int i = 0; i < lines * columns; ++i) {
        // Colours come from multiplying the index and wrapping into Uint8, so neighbours differ: i
        // = 3 gives the foreground (111, 17, 39), as 273 wraps to 17.
        SDL_Color fg{static_cast<Uint8>(i * 37), static_cast<Uint8>(i * 91), static_cast<Uint8>(i * 13), 255};
        SDL_Color bg{static_cast<Uint8>(i * 11), static_cast<Uint8>(i * 5), static_cast<Uint8>(i * 71), 255};
        // Codes run from 33 upward and cycle every 90 cells. Each cell sits at row i / columns and
        // column i % columns past the start.
        g.print_block_at(fg, bg, 33 + i % 90, 1, 1, line + static_cast<float>(i / columns),
                         column + static_cast<float>(i % columns), 0.0, 1.0);
    }
}

const Scene scenes[] = {
    {"grid", [](MyGraphics_render& g) { grid(g, 0, 0, 8, 8); }},
    {"overlap", [](MyGraphics_render& g) {
         for (int i = 0; i < 6; ++i) {
             // Half-cell steps make each block overlap the one before, so draw order decides the
             // pixels.
             const float at = 0.5f * static_cast<float>(i);
             g.print_block_at(red, blue, 'A', 1, 1, at, at, 0.0, 1.0);
             g.print_block_at(green, red, 'B', 1, 1, 3, 0.25f * static_cast<float>(i), 0.0, 1.5);
         }
     }},
    {"rotation and flips", [](MyGraphics_render& g) {
         grid(g, 0, 0, 2, 8);
         g.print_block_at(red, blue, 'A', 1, 1, 1, 1, 45.0, 2.0);
         g.print_block_at(red, blue, 'A', 1, 1, 1, 2, 0.0, 1.0);
         g.printEx(2, 'C', 1, 3, 3, 2.0, 1.0, 30.0, 0.5, 0.5);
         g.printEx(4, 'D', 2, 4, 4, 1.0, 1.0, 0.0, 0.5, 0.5);  // flipped, not rotated
         g.printEx(6, 'E', 0, 5, 5, 1.5, 1.5, 0.0, 0.0, 0.0);
         grid(g, 6, 0, 2, 8);
     }},
    {"oversize and negative sizes", [](MyGraphics_render& g) {
         // Scale 66 from cell (-8, -8) spreads far past every edge of the 64-pixel window.
         g.print_block_at(red, blue, 'A', 1, 1, -8, -8, 0.0, 66.0);
         g.print_block_at(green, red, 'A', 1, 1, 5, 5, 0.0, 1.0);
         g.print_block_at(green, red, 'A', -1, 1, 2, 2, 0.0, 1.0);
         g.print_block_at(red, blue, 'A', 1, 1, 3, 3, 0.0, -1.0);
         g.print_block_at(green, red, 'A', 1, -2, 6, 4, 0.0, 1.0);
         g.print_block_at(red, blue, 'A', 3, 2, 6, 6, 0.0, 0.75);
     }},
    {"sources beyond the texture and far-off cells", [](MyGraphics_render& g) {
         g.print_block_at(red, blue, 0xFF, 3, 3, 0, 0, 0.0, 1.0);  // the last glyph: the block runs off the set
         g.print_block_at(red, blue, 0xF0, 1, 2, 4, 0, 0.0, 1.0);  // the last line
         g.print_block(0x41, INT_MAX, INT_MAX, 0.0, 1.0);
         // Times the 8-pixel cell, 3.0e8 is 2.4e9 pixels, past the range of int.
         g.print_block_at(red, blue, 'A', 1, 1, 0, 3.0e8f, 0.0, 1.0);
         g.print_block_at(red, blue, 'A', 1, 1, -3.0e8f, 0, 0.0, 1.0);
         g.print_block_at(green, red, 'A', 1, 1, 7.5f, 7.5f, 0.0, 1.0);  // half off the window
     }},
    {"alpha and dim", [](MyGraphics_render& g) {
         // A green field under the see-through background makes the blend visible.
         g.FillRect(green, 0, 0, 8, 8);
         g.print_block_at(red, see_through, 'A', 1, 1, 0, 0, 0.0, 1.0);
         g.dim_on();
         grid(g, 1, 0, 2, 8);
         g.dim_off();
         g.SetTextureAlphaMod('A', 128);  // a script's alpha on the set: kept, until a dim print resets it
         g.print_block_at(red, see_through, 'A', 1, 1, 3, 0, 0.0, 1.0);
         g.print_block_at(red, see_through, 'A', 1, 1, 3, 1, 0.0, 1.0);
         g.dim_on();
         g.print_block_at(red, see_through, 'A', 1, 1, 3, 2, 0.0, 1.0);
         g.dim_off();
         g.print_block_at(red, see_through, 'A', 1, 1, 3, 3, 0.0, 1.0);
         g.set_bg_transparent();
         grid(g, 4, 0, 2, 8);
         g.set_bg_opaque();
     }},
    {"textures taking turns", [](MyGraphics_render& g) {
         for (int i = 0; i < 16; ++i) {
             // Every third code (i = 0, 3, 6, 9, 12, 15) lies in the 0x100 set, so drawing
             // switches textures often. Columns spaced 1.5 cells apart and scales alternating 1.0
             // and 1.25 make the blocks overlap.
             int code = (i % 3 == 0 ? 0x100 : 0) + 'A' + i;
             g.print_block_at(red, blue, code, 1, 1, static_cast<float>(i / 4), static_cast<float>(i % 4) * 1.5f, 0.0,
                              1.0 + 0.25 * (i % 2));
         }
     }},
    {"the clip", [](MyGraphics_render& g) {
         // A 40 by 37 rect at (5, 3), shifted by its origin. The 6 by 6 grid of 8-pixel cells is
         // 48 pixels wide, so the clip cuts it.
         Viewport v;
         v.SetRect(5, 3, 40, 37);
         v.SetOrigin(-3, 2);
         v.SetCellSize(8);
         g.set_viewport(v);
         grid(g, 0, 0, 6, 6);
         g.print_block_at(red, blue, 'A', 2, 2, 4, 4, 0.0, 1.25);
     }},
};

// Each scene is drawn twice into the same headless renderer, once copy by copy and once batched.
class VertexBatches : public testing::TestWithParam<Scene> {
protected:
    void SetUp() override {
        ASSERT_TRUE(r.ok());
        r.load_test_glyphs(0);
        // Loaded at code 0x100 with glyphs of another size, so scenes can print from two textures.
        r.load_test_glyphs(0x100, 6, 4);  // a second set of another size, to take turns with
    }
    std::vector<std::uint8_t> frame(bool vertex_batches) {
        MyGraphics_render& g = r.graphics();
        g.use_vertex_batches(vertex_batches);
        Viewport v;
        v.SetRect(0, 0, 64, 64);
        v.SetCellSize(8);
        g.set_viewport(v);
        g.clear_screen(SDL_Color{0, 0, 0, 255});
        // The alpha and dim scene leaves the 'A' set's alpha at 128 after the first frame. Without
        // this reset, that alpha would carry into the second frame.
        g.SetTextureAlphaMod('A', 255);
        GetParam().draw(g);
        return r.read().rgba;
    }
    HeadlessRenderer r{64, 64};
};

TEST_P(VertexBatches, DrawTheSamePixelsAsCopyByCopy) {
    // Without geometry support both frames would be drawn copy by copy, and the comparison would
    // prove nothing.
    r.graphics().use_vertex_batches(true);
    ASSERT_TRUE(r.graphics().draws_vertex_batches()) << "the default renderer draws geometry";
    std::vector<std::uint8_t> one_by_one = frame(false);
    std::vector<std::uint8_t> batched = frame(true);
    ASSERT_EQ(one_by_one.size(), batched.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < batched.size(); i += 4) {
        // differing++ == 0 holds only for the first mismatch, so first keeps that pixel's index.
        if (std::memcmp(&batched[i], &one_by_one[i], 4) != 0 && differing++ == 0) {
            first = i / 4;
        }
    }
    // The frame is 64 pixels wide, so pixel index 130 is reported as x 2, y 2.
    EXPECT_EQ(differing, 0u) << "first at x " << first % 64 << ", y " << first / 64;
}

INSTANTIATE_TEST_SUITE_P(Scenes, VertexBatches, testing::ValuesIn(scenes),
                         [](const testing::TestParamInfo<Scene>& scene) {
    std::string name;
    // Only letters and digits are kept, dropping spaces and hyphens, so the clip becomes theclip.
    for (const char* c = scene.param.name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += *c;
        }
    }
    return name;
});

}  // namespace
