// RecordingGraphics.h: a graphics context that draws nothing and records the calls scene code makes,
// for tests of drawing order, positions and background and dim states.
#pragma once

#include "graphics/MyGraphics.h"

#include <vector>

namespace test_support {

// Every drawing call of MyGraphics is overridden. Only the block prints, the background and dim
// switches, the viewport and the full-colour setters record or keep anything; every other call
// does nothing and returns zero, false or null where it must return a value.
class RecordingGraphics : public MyGraphics {
public:
    // One entry per block print. It captures the background and dim state in force at the moment
    // of the call, so tests can check the order of state switches against the prints.
    struct Print {
        int code;
        int width;
        int height;
        float line;
        float column;
        double angle;
        // Scale as passed to print_block_at; print_block_at_current always records 1.0.
        double scale;
        bool transparent;  // the background state when printed
        bool dim;
        SDL_Color fg;
        SDL_Color bg;
    };
    // Entries in call order, so a test can check drawing order and layer order by index.
    std::vector<Print> prints;
    // Each set_viewport call is appended, so a test can count how many lists set a viewport during
    // one draw.
    std::vector<Viewport> viewports;
    // Starts opaque; only set_bg_transparent and set_bg_opaque change it.
    bool transparent = false;
    bool dim = false;

    std::vector<int> codes() const {
        std::vector<int> result;
        for (const Print& p : prints) result.push_back(p.code);
        return result;
    }

    // Records the colours passed in, not fg_ and bg_.
    void print_block_at(SDL_Color fg, SDL_Color bg, int code, int width, int height, float line, float column,
                        double angle, double scale) override {
        prints.push_back({code, width, height, line, column, angle, scale, transparent, dim, fg, bg});
    }
    // Takes its colours from the last set_fg_fullcolour and set_bg_fullcolour calls.
    void print_block_at_current(int code, int width, int height, float line, float column, double angle) override {
        prints.push_back({code, width, height, line, column, angle, 1.0, transparent, dim, fg_, bg_});
    }
    void set_bg_opaque() override { transparent = false; }
    void set_bg_transparent() override { transparent = true; }
    void dim_on() override { dim = true; }
    void dim_off() override { dim = false; }
    void set_viewport(const Viewport& viewport) override { viewports.push_back(viewport); }
    void set_fg_fullcolour(SDL_Color colour) override { fg_ = colour; }
    void set_bg_fullcolour(SDL_Color colour) override { bg_ = colour; }

    // Not used by scene code.
    void print_at_fg_index(int, SDL_Color, int, float, float, double) override {}
    void print_block_at_fg_index(int, SDL_Color, int, int, int, float, float, double, double) override {}
    void print_at_indices(int, int, int, float, float, double) override {}
    void print_fg_index(int, SDL_Color, int, double) override {}
    void print_indices(int, int, int, double) override {}
    void print_code(int, double) override {}
    void print_block(int, int, int, double, double) override {}
    int printEx(int, int, int, float, float, double, double, double, double, double) override { return 0; }
    int printExT(float, float, int, int, const PrintExOptions&) override { return 0; }
    // Palette indices are dropped here and fg_ is left unchanged; a subclass that needs palette
    // colours recorded has to override this.
    void set_fg_colour(int) override {}
    void set_bg_colour(int) override {}
    void go_to(float, float) override {}
    float get_column() override { return 0; }
    float get_line() override { return 0; }
    void skip_1_forward() override {}
    void wrap(bool) override {}
    bool get_wrap() override { return false; }
    void set_wrap_limits(double, double, double, double) override {}
    void clear_screen(SDL_Color) override {}
    void DrawRect(SDL_Color, double, double, double, double) override {}
    void DrawAbsoluteRect(SDL_Color, int, int, int, int) override {}
    void DrawLine(SDL_Color, double, double, double, double) override {}
    void DrawPoint(SDL_Color, double, double) override {}
    void FillRect(SDL_Color, double, double, double, double) override {}
    void FillRectWithColour(SDL_Color, const SDL_Rect&) override {}
    void FillRectSimple(const SDL_Rect&) override {}
    void RenderCopy(SDL_Texture*, const SDL_Rect*, const SDL_Rect*) override {}
    void SetTextureAlphaMod(int, int) override {}
    GameTexInfo* get_GameTexInfo(int) override { return nullptr; }
    void overwrite_GameTexInfo(int, const GameTexInfo*) override {}

private:
    // Zero-initialised, so a print_block_at_current made before any colour setter records all-zero
    // colours.
    SDL_Color fg_{};
    SDL_Color bg_{};
};

}  // namespace test_support
