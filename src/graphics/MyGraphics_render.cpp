// MyGraphics_render.cpp: printing through the core print_block_at, the cursor, primitives, clearing.
#include "graphics/MyGraphics_render.h"

#include "app/core/Diagnostics.h"
#include "app/core/Numeric.h"
#include "graphics/Colour.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Set by set_standard_graphics_context and cleared by the destructor of that same context, so it
// never outlives the object.
MyGraphics_render* g_standard_context = nullptr;
// The thread that set the context; the batch is flushed only from that thread.
SDL_threadID g_standard_context_thread = 0;

// The alpha modulation of glyphs printed while dim_ is on, about 38% of full opacity.
constexpr std::uint8_t dim_alpha = 96;

// b - a in 32 bits, wrapping around as the sums of positions do.
int wrapping_difference(int b, int a) {
    // Unsigned subtraction avoids signed overflow: from a = 2147483600 to b = -2147483600 it gives
    // 96.
    return static_cast<int>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

// SDL reads only the two flip bits; other values would not be values of the enumeration.
SDL_RendererFlip flip_bits(int flip) {
    // A flip of 7 becomes 3, both directions.
    return static_cast<SDL_RendererFlip>(flip & (SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
}

}  // namespace

// Null until a context is set, and again once that context is destroyed.
MyGraphics_render* standard_graphics_context() { return g_standard_context; }
void set_standard_graphics_context(MyGraphics_render* graphics) {
    g_standard_context = graphics;
    g_standard_context_thread = SDL_ThreadID();
}
void flush_standard_graphics_context() {
    // From any other thread this does nothing, leaving the deferred work for the owning thread.
    if (g_standard_context != nullptr && SDL_ThreadID() == g_standard_context_thread) {
        g_standard_context->flush();
    }
}

// The batch checks once, here, whether this renderer takes vertex geometry.
MyGraphics_render::MyGraphics_render(SDL_Renderer* renderer) : batch_(renderer) {}

MyGraphics_render::~MyGraphics_render() {
    // Deferred fills and copies are dropped, not drawn; whatever must show has to be flushed or
    // presented before the context goes.
    batch_.discard();
    // Only the registered context clears the global, so destroying a second context leaves the
    // standard one in place.
    if (g_standard_context == this) {
        g_standard_context = nullptr;
    }
}

void MyGraphics_render::flush() { batch_.flush(); }

// with_renderer draws the deferred batch first, so the frame holds every print before it is shown.
void MyGraphics_render::present() { with_renderer(&present_renderer); }

void present_renderer(SDL_Renderer* renderer) {
    SDL_RenderPresent(renderer);
    // On the offscreen video driver nothing shows the frame, and Mesa keeps every frame's commands
    // and vertex data until the GL work is waited for: half a megabyte and more per frame. Waiting
    // for it here keeps a headless game's memory flat; the frame was going to be drawn anyway.
    static const bool offscreen = [] {
        // Worked out on the first call only, so a change of video driver later in the process
        // would go unnoticed.
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver != nullptr && std::string_view(driver) == "offscreen";
    }();
    if (!offscreen) {
        return;
    }
    SDL_RendererInfo info{};
    // The prefix check takes in every renderer whose name starts with "opengl", the GLES ones
    // among them.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).substr(0, 6) != "opengl") {
        return;
    }
    using Finish = void (*)();
    // A null address from SDL skips the wait instead of failing.
    if (auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"))) {
        finish();
    }
}

SDL_Color MyGraphics_render::palette_colour(int index) const {
    // Throws instead of clamping, so a bad index in any print or colour call stops that call
    // before anything is queued.
    if (!tw::is_simple_colour(index)) {
        throw std::out_of_range("simple colour " + std::to_string(index) + " is outside 0 to " +
                                std::to_string(tw::simple_colour_count - 1));
    }
    return tw::simple_colour(index);
}

// ---- printing ----

void MyGraphics_render::print_block_at(SDL_Color fg, SDL_Color bg, int code, int width, int height, float line,
                                       float column, double angle, double scale) {
    GlyphSource glyph = texture_sets_.lookup(code, width, height);
    // The cell's top-left pixel in the window under the current viewport.
    tw::WindowPoint at = viewport_.map(line, column);
    double size = viewport_.cell_size * scale;
    // With 16-pixel cells, width 2 and scale 1.5, each cell is 24 pixels, so the block is 48
    // pixels wide; fractions are truncated.
    SDL_Rect destination{at.x, at.y, tw::truncate_to_int(width * size), tw::truncate_to_int(height * size)};
    // The background is queued before the glyph; if it overlaps a copy already queued, the batch
    // flushes first so the fill cannot end up over the earlier glyph.
    if (!bg_transparent_) {
        batch_.fill(destination, bg);
    }
    if (glyph.texture != nullptr) {
        // Only the alpha carries the dimming; the colour channels tint the glyph texture.
        SDL_Color modulation{fg.r, fg.g, fg.b, dim_ ? dim_alpha : std::uint8_t{255}};
        // No centre is given, so a rotation turns the glyph about the middle of its destination.
        batch_.copy(RenderBatch::Copy{glyph.texture, glyph.source, destination, modulation, angle, SDL_Point{0, 0},
                                      false, SDL_FLIP_NONE});
    }
    // The cursor moves one column whatever the block's width: a 2-wide block leaves the cursor on
    // its second cell.
    go_to(line, column);
    skip_1_forward();
}

void MyGraphics_render::print_block_at_fg_index(int fg_index, SDL_Color bg, int code, int width, int height,
                                                float line, float column, double angle, double scale) {
    print_block_at(palette_colour(fg_index), bg, code, width, height, line, column, angle, scale);
}

void MyGraphics_render::print_at_fg_index(int fg_index, SDL_Color bg, int code, float line, float column,
                                          double angle) {
    print_block_at(palette_colour(fg_index), bg, code, 1, 1, line, column, angle, 1.0);
}

void MyGraphics_render::print_at_indices(int fg_index, int bg_index, int code, float line, float column,
                                         double angle) {
    print_block_at(palette_colour(fg_index), palette_colour(bg_index), code, 1, 1, line, column, angle, 1.0);
}

void MyGraphics_render::print_block_at_current(int code, int width, int height, float line, float column,
                                               double angle) {
    print_block_at(fg_, bg_, code, width, height, line, column, angle, 1.0);
}

void MyGraphics_render::print_fg_index(int fg_index, SDL_Color bg, int code, double angle) {
    // Uses the cursor position, so consecutive calls print along the line and wrap as
    // skip_1_forward allows.
    print_block_at(palette_colour(fg_index), bg, code, 1, 1, line_, column_, angle, 1.0);
}

void MyGraphics_render::print_indices(int fg_index, int bg_index, int code, double angle) {
    print_block_at(palette_colour(fg_index), palette_colour(bg_index), code, 1, 1, line_, column_, angle, 1.0);
}

void MyGraphics_render::print_code(int code, double angle) {
    print_block_at(fg_, bg_, code, 1, 1, line_, column_, angle, 1.0);
}

void MyGraphics_render::print_block(int code, int width, int height, double angle, double scale) {
    print_block_at(fg_, bg_, code, width, height, line_, column_, angle, scale);
}

int MyGraphics_render::printEx(int colour_index, int code, int flip, float line, float column, double scale_x,
                               double scale_y, double angle, double rot_center_x, double rot_center_y) {
    // Looked up first so an invalid index throws before the glyph lookup or any drawing.
    SDL_Color colour = palette_colour(colour_index);
    tw::WindowPoint at = viewport_.map(line, column);
    // The pivot in pixels from the destination's corner: rot_center_x 0.5 with 16-pixel cells
    // gives 8.
    SDL_Point centre{tw::truncate_to_int(rot_center_x * viewport_.cell_size),
                     tw::truncate_to_int(rot_center_y * viewport_.cell_size)};
    GlyphSource glyph = texture_sets_.lookup(code, 1, 1);
    // A code with no glyph texture draws nothing and returns 0; the batch keeps its deferred work.
    if (glyph.texture == nullptr) {
        return 0;
    }
    SDL_Rect destination{at.x, at.y, tw::truncate_to_int(scale_x * viewport_.cell_size),
                         tw::truncate_to_int(scale_y * viewport_.cell_size)};
    // The result of the copy is returned, so this one is drawn at once.
    int drawn = batch_.copy(RenderBatch::Copy{glyph.texture, glyph.source, destination,
                                              SDL_Color{colour.r, colour.g, colour.b, 255}, angle, centre, true,
                                              flip_bits(flip)});
    // Draws everything deferred, the earlier prints included, along with this copy.
    int flushed = batch_.flush();
    // copy returns a draw result only inside with_renderer; otherwise it returns 0 and the flush's
    // result, that of its last draw call, is returned.
    return drawn != 0 ? drawn : flushed;
}

int MyGraphics_render::printExT(float line, float column, int colour_index, int code,
                                const PrintExOptions& options) {
    // Only reorders the arguments; defaults in PrintExOptions fill what a script left out.
    return printEx(colour_index, code, options.flip, line, column, options.scale_x, options.scale_y, options.angle,
                   options.rot_center_x, options.rot_center_y);
}

// ---- colours and cursor ----

void MyGraphics_render::set_fg_colour(int index) { fg_ = palette_colour(index); }
void MyGraphics_render::set_bg_colour(int index) { bg_ = palette_colour(index); }

void MyGraphics_render::skip_1_forward() {
    column_ += 1.0f;
    if (wrapping_ && static_cast<double>(column_) >= column_limit_) {
        column_ = static_cast<float>(first_column_);
        line_ += 1.0f;
        if (static_cast<double>(line_) >= line_limit_) {
            line_ = static_cast<float>(first_line_);
        }
    }
}

void MyGraphics_render::set_wrap_limits(double first_line, double line_limit, double first_column,
                                        double column_limit) {
    // The limits are stored unchecked: with first_column at or past column_limit, every advance
    // resets the column and moves down a line.
    first_line_ = first_line;
    line_limit_ = line_limit;
    first_column_ = first_column;
    column_limit_ = column_limit;
}

// ---- primitives ----

void MyGraphics_render::clear_screen(SDL_Color colour) {
    // Deferred prints are drawn before the clear, so they are wiped along with the rest rather
    // than landing on top of it.
    with_renderer([&](SDL_Renderer* renderer) {
        // The clear is always opaque; the colour's alpha is ignored.
        if (SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255) != 0) {
            fatal_sdl_error("MyGraphics_render::clear_screen SDL_SetRenderDrawColor Error =");
        }
        if (SDL_RenderClear(renderer) != 0) {
            fatal_sdl_error("MyGraphics_render::clear_screen SDL_RenderClear Error =");
        }
    });
}

double MyGraphics_render::scaled(double value) const {
    // In cell-based coordinates a value of 2 with 16-pixel cells becomes 32 pixels; otherwise
    // values are pixels already.
    return viewport_.cell_coords == tw::CELL_BASED ? value * viewport_.cell_size : value;
}

SDL_Rect MyGraphics_render::viewport_rect(double x1, double y1, double x2, double y2) const {
    double sx1 = scaled(x1), sy1 = scaled(y1), sx2 = scaled(x2), sy2 = scaled(y2);
    // Only the corner takes the viewport offset; the size stays relative.
    tw::WindowPoint corner = viewport_.offset(tw::truncate_to_int(sx1), tw::truncate_to_int(sy1));
    // Width and height come from the scaled ends, so x2 below x1 gives a negative width, which the
    // batch's overlap test treats as extending left.
    return SDL_Rect{corner.x, corner.y, tw::truncate_to_int(sx2 - sx1), tw::truncate_to_int(sy2 - sy1)};
}

void MyGraphics_render::DrawRect(SDL_Color colour, double x1, double y1, double x2, double y2) {
    SDL_Rect rect = viewport_rect(x1, y1, x2, y2);
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderDrawRect(renderer, &rect); });
}

void MyGraphics_render::FillRect(SDL_Color colour, double x1, double y1, double x2, double y2) {
    SDL_Rect rect = viewport_rect(x1, y1, x2, y2);
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderFillRect(renderer, &rect); });
}

void MyGraphics_render::DrawAbsoluteRect(SDL_Color colour, int x1, int y1, int x2, int y2) {
    // Window coordinates taken as they are, without viewport or cell scaling.
    SDL_Rect rect{x1, y1, wrapping_difference(x2, x1), wrapping_difference(y2, y1)};
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderDrawRect(renderer, &rect); });
}

void MyGraphics_render::DrawLine(SDL_Color colour, double x1, double y1, double x2, double y2) {
    tw::WindowPoint from = viewport_.offset(tw::truncate_to_int(scaled(x1)), tw::truncate_to_int(scaled(y1)));
    tw::WindowPoint to = viewport_.offset(tw::truncate_to_int(scaled(x2)), tw::truncate_to_int(scaled(y2)));
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderDrawLine(renderer, from.x, from.y, to.x, to.y); });
}

void MyGraphics_render::DrawPoint(SDL_Color colour, double x, double y) {
    // Unlike DrawLine, the sum of viewport position, scaled value and origin is truncated as a
    // whole, so fractional parts can add up to one more pixel.
    int px = tw::truncate_to_int(viewport_.x + scaled(x) + viewport_.origin_x);
    int py = tw::truncate_to_int(viewport_.y + scaled(y) + viewport_.origin_y);
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderDrawPoint(renderer, px, py); });
}

void MyGraphics_render::FillRectWithColour(SDL_Color colour, const SDL_Rect& rect) {
    draw_in(colour, [&](SDL_Renderer* renderer) { SDL_RenderFillRect(renderer, &rect); });
}

void MyGraphics_render::FillRectSimple(const SDL_Rect& rect) {
    // No colour is set: the fill takes the renderer's current draw colour, which after a geometry
    // flush is that of the last background filled.
    with_renderer([&](SDL_Renderer* renderer) { SDL_RenderFillRect(renderer, &rect); });
}

void MyGraphics_render::RenderCopy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination) {
    with_renderer([&](SDL_Renderer* renderer) {
        // Glyph copies leave their print colour as the texture's colour modulation; resetting it
        // to white draws the texture unchanged.
        int mod_result = SDL_SetTextureColorMod(texture, 255, 255, 255);
        if (mod_result != 0) {
            fatal_sdl_error("SDL_SetTextureColorMod", mod_result);
        }
        if (SDL_RenderCopy(renderer, texture, source, destination) != 0) {
            // A failed copy is only logged, while a failed modulation is fatal.
            log_message("Error in RenderCopy %s", SDL_GetError());
        }
    });
}

// ---- texture sets and viewport ----

void MyGraphics_render::SetTextureAlphaMod(int code, int alpha) {
    with_renderer([&](SDL_Renderer*) {
        // Only the low byte is kept: 300 becomes 44. Run through with_renderer so queued copies of
        // that texture draw with the alpha they had.
        texture_sets_.SetTextureAlphaMod(code, static_cast<std::uint8_t>(alpha & 0xFF));
    });
}

void MyGraphics_render::set_viewport(const Viewport& viewport) {
    // Shared by every context: only the first failure in the process is logged.
    static bool clip_failed_before = false;
    SDL_Rect clip = viewport.rect();
    with_renderer([&](SDL_Renderer* renderer) {
        // Queued prints are drawn under the old clip before the new one is set, and viewport_
        // changes only afterwards, so deferred drawing keeps the viewport it was printed in.
        if (SDL_RenderSetClipRect(renderer, &clip) != 0 && !clip_failed_before) {
            clip_failed_before = true;
            log_message("SDL_RenderSetClipRect returned an error?");
            log_message("%s", SDL_GetError());
        }
    });
    viewport_ = viewport;
}

GameTexInfo* MyGraphics_render::get_GameTexInfo(int code) { return texture_sets_.get_GameTexInfo(code); }

void MyGraphics_render::overwrite_GameTexInfo(int code, const GameTexInfo* record) {
    // The page may hold the last reference to a texture with deferred copies.
    with_renderer([&](SDL_Renderer*) { texture_sets_.overwrite_GameTexInfo(code, record); });
}
