// HeadlessRenderer.h: a window and SDL's default renderer on the offscreen video driver, with pixels
// read back, for tests that check what drawing really produces.
#pragma once

#include "app/core/LeakCheckSupport.h"
#include "graphics/MyGraphics_render.h"
#include "graphics/Screenshot.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace test_support {

// One pixel as four bytes in red, green, blue, alpha order; the defaulted == compares all four
// bytes, so EXPECT_EQ against rgb(...) also checks alpha.
struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Each channel is printed through int, because a uint8_t would stream as a character; failure
// messages then show numbers.
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// An opaque colour for comparisons. Each value is cut to its low 8 bits by the cast, so 256
// becomes 0.
inline Rgba rgb(int r, int g, int b) {
    return Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

class HeadlessRenderer {
public:
    // Both hints are set before the video subsystem starts and the renderer is created, so the
    // created renderer sees them. On any failure it records a test failure and returns with
    // graphics_ still null, which ok() reports. The frame ends cleared to opaque black, so
    // untouched pixels read as rgb(0, 0, 0).
    HeadlessRenderer(int width, int height, const char* driver_hint = nullptr) {
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (driver_hint != nullptr) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver_hint);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ADD_FAILURE() << "SDL video: " << SDL_GetError();
            return;
        }
        window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        // The renderer is only attempted when the window exists; either failure lands in the same
        // check below.
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
        if (renderer_ == nullptr) {
            ADD_FAILURE() << "renderer: " << SDL_GetError();
            return;
        }
        // Blending is switched on so that draws with alpha below 255 mix with what is already
        // there.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        graphics_ = std::make_unique<MyGraphics_render>(renderer_);
        set_standard_graphics_context(graphics_.get());
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Teardown runs in reverse order of creation: graphics_, which was built on renderer_, goes
    // first, then the renderer, then the window. Clearing the driver hint means a later instance
    // built without a hint gets SDL's default again.
    ~HeadlessRenderer() {
        tw::keep_loaded_libraries_for_leak_check();
        graphics_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    }
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    // True only when the constructor reached the end, so graphics() is safe to call.
    bool ok() const { return graphics_ != nullptr; }
    MyGraphics_render& graphics() { return *graphics_; }
    SDL_Renderer* renderer() const { return renderer_; }

    // Reads the frame drawn so far (deferred drawing is flushed first).
    const tw::Pixels& read() {
        // Filled by read_renderer_pixels only when reading fails; the failure is recorded, and the
        // previous contents of pixels_ are returned.
        std::string error;
        if (!graphics_->with_renderer(
                [&](SDL_Renderer* renderer) { return tw::read_renderer_pixels(renderer, pixels_, error); })) {
            ADD_FAILURE() << error;
        }
        return pixels_;
    }
    // Reads back the whole frame on every call. Byte index = (y * width + x) * 4, so (3, 3) in a
    // 64-wide frame starts at byte 780. x and y must lie inside the frame.
    Rgba pixel(int x, int y) {
        read();
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels_.width) +
                         static_cast<std::size_t>(x)) * 4;
        return Rgba{pixels_.rgba[i], pixels_.rgba[i + 1], pixels_.rgba[i + 2], pixels_.rgba[i + 3]};
    }

    // A texture set of 16 x 16 glyph cells of size glyph_px: every glyph a white square inset by one pixel
    // on a transparent cell, stored for the code page of first_code.
    void load_test_glyphs(int first_code, int glyph_px = 8, int lines = 16) {
        // The texture is 16 cells wide; with the default 8-pixel cells and 16 lines it is 128 x
        // 128.
        int size = glyph_px * 16;
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, glyph_px * lines);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * glyph_px * lines), 0);
        for (int y = 0; y < glyph_px * lines; ++y) {
            for (int x = 0; x < size; ++x) {
                int cx = x % glyph_px, cy = y % glyph_px;
                // With glyph_px 8, positions 1 to 6 of each cell are inside, which gives the 6 x 6
                // square; rows and columns 0 and 7 stay transparent.
                bool inside = cx >= 1 && cx < glyph_px - 1 && cy >= 1 && cy < glyph_px - 1;
                pixels[static_cast<std::size_t>(y * size + x)] = inside ? 0xFFFFFFFFu : 0u;
            }
        }
        // The pitch is the row width in bytes: four bytes per RGBA32 pixel.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        GameTexInfo info;
        info.characters_per_line = 16;
        info.glyph_size = static_cast<std::uint8_t>(glyph_px);
        info.glyph_set_lines = static_cast<std::uint8_t>(lines);
        info.texture = share_texture(texture);
        graphics_->overwrite_GameTexInfo(first_code, &info);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<MyGraphics_render> graphics_;
    // The buffer reused by each read(); a reference returned by read() sees the next read's
    // pixels.
    tw::Pixels pixels_;
};

// The 205 channels match the rgb(205, ...) values that the tests expect back.
constexpr SDL_Color red{205, 0, 0, 255};
constexpr SDL_Color blue{0, 0, 205, 255};
constexpr SDL_Color green{0, 255, 0, 255};

// A 64 x 64 frame with the 8-pixel test glyphs on page 0 and a viewport of 8-pixel cells over it.
class PrintingTest : public testing::Test {
protected:
    // ASSERT_TRUE returns from SetUp when the renderer failed, so nothing below touches the
    // missing graphics. A 64 x 64 viewport with 8-pixel cells gives an 8 x 8 grid.
    void SetUp() override {
        ASSERT_TRUE(r.ok());
        r.load_test_glyphs(0);
        Viewport v;
        v.SetRect(0, 0, 64, 64);
        v.SetCellSize(8);
        g().set_viewport(v);
    }
    MyGraphics_render& g() { return r.graphics(); }
    HeadlessRenderer r{64, 64};
};

}  // namespace test_support
