// MyGraphics_render.h: the graphics context drawing with an SDL 2D renderer. Holds the viewport, the
// colours, the text cursor and its wrap limits, and the texture-set table of the code pages.
#pragma once

#include "graphics/GlyphSets.h"
#include "graphics/MyGraphics.h"
#include "graphics/RenderBatch.h"
#include "graphics/SurfacePtr.h"
#include "graphics/TextureSetTable.h"

#include <utility>

class MyGraphics_render : public MyGraphics {
public:
    explicit MyGraphics_render(SDL_Renderer* renderer);
    ~MyGraphics_render() override;
    MyGraphics_render(const MyGraphics_render&) = delete;
    MyGraphics_render& operator=(const MyGraphics_render&) = delete;

    void print_at_fg_index(int fg_index, SDL_Color bg, int code, float line, float column, double angle) override;
    void print_block_at_fg_index(int fg_index, SDL_Color bg, int code, int width, int height, float line,
                                 float column, double angle, double scale) override;
    void print_block_at(SDL_Color fg, SDL_Color bg, int code, int width, int height, float line, float column,
                        double angle, double scale) override;
    void print_at_indices(int fg_index, int bg_index, int code, float line, float column, double angle) override;
    void print_block_at_current(int code, int width, int height, float line, float column, double angle) override;
    void print_fg_index(int fg_index, SDL_Color bg, int code, double angle) override;
    void print_indices(int fg_index, int bg_index, int code, double angle) override;
    void print_code(int code, double angle) override;
    void print_block(int code, int width, int height, double angle, double scale) override;
    int printEx(int colour_index, int code, int flip, float line, float column, double scale_x, double scale_y,
                double angle, double rot_center_x, double rot_center_y) override;
    int printExT(float line, float column, int colour_index, int code, const PrintExOptions& options) override;
    void set_fg_fullcolour(SDL_Color colour) override { fg_ = colour; }
    void set_fg_colour(int index) override;
    void set_bg_fullcolour(SDL_Color colour) override { bg_ = colour; }
    void set_bg_colour(int index) override;
    void set_bg_opaque() override { bg_transparent_ = false; }
    void set_bg_transparent() override { bg_transparent_ = true; }
    void dim_on() override { dim_ = true; }
    void dim_off() override { dim_ = false; }
    void go_to(float line, float column) override {
        line_ = line;
        column_ = column;
    }
    float get_column() override { return column_; }
    float get_line() override { return line_; }
    void skip_1_forward() override;
    void wrap(bool on) override { wrapping_ = on; }
    bool get_wrap() override { return wrapping_; }
    void set_wrap_limits(double first_line, double line_limit, double first_column, double column_limit) override;
    void clear_screen(SDL_Color colour) override;
    void DrawRect(SDL_Color colour, double x1, double y1, double x2, double y2) override;
    void DrawAbsoluteRect(SDL_Color colour, int x1, int y1, int x2, int y2) override;
    void DrawLine(SDL_Color colour, double x1, double y1, double x2, double y2) override;
    void DrawPoint(SDL_Color colour, double x, double y) override;
    void FillRect(SDL_Color colour, double x1, double y1, double x2, double y2) override;
    void FillRectWithColour(SDL_Color colour, const SDL_Rect& rect) override;
    void FillRectSimple(const SDL_Rect& rect) override;
    void RenderCopy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination) override;
    void SetTextureAlphaMod(int code, int alpha) override;
    void set_viewport(const Viewport& viewport) override;
    GameTexInfo* get_GameTexInfo(int code) override;
    void overwrite_GameTexInfo(int code, const GameTexInfo* record) override;

    // Texture sets (GlyphSets.cpp): loaded from an image file, created blank, one glyph copied in from
    // a surface (which is freed), one pixel written.
    void load_textures_from_glyph_set(const GlyphSetDescription& description);
    void create_texture_set(const GlyphSetDescription& description);
    void update_texture_set_glyph(int code, int destination_index, int buffer_glyph_size, SurfacePtr surface,
                                  int source_index, int source_characters_per_line);
    void update_texture_set_pixel(int code, int glyph_index, int x, int y, std::uint32_t pixel);

    // The one gate to the renderer. Printing defers its drawing for batching, so anything else that
    // draws, clips, reads pixels, presents, or changes or destroys a texture must have that drawn
    // first. with_renderer draws it, then runs `use` with the renderer; whatever is printed while
    // `use` runs is drawn at once. Returns what `use` returns.
    template <class Use>
    decltype(auto) with_renderer(Use&& use) {
        RenderBatch::Direct direct(batch_);
        return std::forward<Use>(use)(direct.renderer());
    }
    // Draws everything deferred (the end of a frame; tests comparing batched and one-by-one drawing).
    void flush();
    // Draws everything deferred and shows the frame.
    void present();
    // Whether backgrounds and glyphs go out as vertex batches where the renderer allows it (the
    // default; see RenderBatch.h), and whether they do on this renderer now.
    void use_vertex_batches(bool on) { batch_.use_geometry(on); }
    bool draws_vertex_batches() const { return batch_.draws_geometry(); }

    const Viewport& viewport() const { return viewport_; }
    TextureSetTable& texture_sets() { return texture_sets_; }

private:
    SDL_Color palette_colour(int index) const;
    // The rectangle of DrawRect and FillRect after cell scaling and the viewport offset.
    SDL_Rect viewport_rect(double x1, double y1, double x2, double y2) const;
    double scaled(double value) const;
    // with_renderer, with the draw colour set first.
    template <class Draw>
    void draw_in(SDL_Color colour, Draw&& draw) {
        with_renderer([&](SDL_Renderer* renderer) {
            SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
            draw(renderer);
        });
    }

    Viewport viewport_;
    SDL_Color bg_{255, 255, 255, 255};
    SDL_Color fg_{0, 0, 0, 255};
    TextureSetTable texture_sets_;
    float line_ = 0.0f;
    float column_ = 0.0f;
    bool wrapping_ = true;
    double first_line_ = 0.0;
    double line_limit_ = 24.0;
    double first_column_ = 0.0;
    double column_limit_ = 32.0;
    bool bg_transparent_ = false;
    bool dim_ = false;
    RenderBatch batch_;
};

// SDL_RenderPresent, and on the offscreen video driver with an OpenGL renderer a wait for the GL
// work, without which Mesa's memory grows with every frame.
void present_renderer(SDL_Renderer* renderer);

// The standard graphics context, if one exists (main thread only).
MyGraphics_render* standard_graphics_context();
void set_standard_graphics_context(MyGraphics_render* graphics);
// The gate for what reaches a renderer or texture without the context at hand (scripts handing
// renderers and textures to SDL, texture finalizers): draws what the standard context deferred.
// Does nothing on any thread but the one that set the context.
void flush_standard_graphics_context();
