// MyGraphics.h: the interface of the graphics context that scripts, draw lists and the maze print
// through: a text cursor that advances and wraps like a terminal, glyph printing in palette or full
// colours, primitives, and the current viewport. MyGraphics_render is its one implementation.
#pragma once

#include "graphics/TextureSetTable.h"
#include "graphics/Viewport.h"

#include <SDL.h>

#include <cstdint>

// The options of printExT; scripts give them as a table, missing or non-number fields keep these.
struct PrintExOptions {
    // Multiples of the cell size: the implementation makes the destination scale_x × cell_size
    // pixels wide, so with 16-pixel cells a scale_x of 2 gives 32 pixels.
    double scale_x = 1.0;
    double scale_y = 1.0;
    // Passed to SDL_RenderCopyEx, so it is in degrees, clockwise.
    double angle = 0.0;
    // Also in cells, measured from the destination's top-left corner: 0.5 with 16-pixel cells puts
    // the pivot at (8, 8), the middle of an unscaled glyph.
    double rot_center_x = 0.5;
    double rot_center_y = 0.5;
    // Only the two low bits reach SDL, so 5 acts as 1 and 7 as 3.
    int flip = 0;  // SDL's flip: 0 none, 1 horizontal, 2 vertical, 3 both
};

// Positions given as line and column are in cells, mapped through the current viewport; the
// palette-index variants take indices into the simple colours, and the implementation throws
// std::out_of_range for any other index.
class MyGraphics {
public:
    virtual ~MyGraphics() = default;

    // The foreground comes from the palette and the background is a full colour; afterwards the
    // cursor stands one column past the printed cell.
    virtual void print_at_fg_index(int fg_index, SDL_Color bg, int code, float line, float column, double angle) = 0;
    virtual void print_block_at_fg_index(int fg_index, SDL_Color bg, int code, int width, int height, float line,
                                         float column, double angle, double scale) = 0;
    virtual void print_block_at(SDL_Color fg, SDL_Color bg, int code, int width, int height, float line,
                                float column, double angle, double scale) = 0;
    virtual void print_at_indices(int fg_index, int bg_index, int code, float line, float column, double angle) = 0;
    virtual void print_block_at_current(int code, int width, int height, float line, float column, double angle) = 0;
    virtual void print_fg_index(int fg_index, SDL_Color bg, int code, double angle) = 0;
    virtual void print_indices(int fg_index, int bg_index, int code, double angle) = 0;
    virtual void print_code(int code, double angle) = 0;
    virtual void print_block(int code, int width, int height, double angle, double scale) = 0;
    // Draws at once rather than deferring, with no background, no dimming and no cursor move;
    // returns SDL's result, or 0 when the code has no glyph texture.
    virtual int printEx(int colour_index, int code, int flip, float line, float column, double scale_x,
                        double scale_y, double angle, double rot_center_x, double rot_center_y) = 0;
    virtual int printExT(float line, float column, int colour_index, int code, const PrintExOptions& options) = 0;
    virtual void set_fg_fullcolour(SDL_Color colour) = 0;
    virtual void set_fg_colour(int index) = 0;
    virtual void set_bg_fullcolour(SDL_Color colour) = 0;
    virtual void set_bg_colour(int index) = 0;
    virtual void set_bg_opaque() = 0;
    virtual void set_bg_transparent() = 0;
    virtual void dim_on() = 0;
    virtual void dim_off() = 0;
    virtual void go_to(float line, float column) = 0;
    virtual float get_column() = 0;
    virtual float get_line() = 0;
    // Moves one column; with wrapping on, reaching the column limit returns to the first column of
    // the next line, and reaching the line limit returns to the first line.
    virtual void skip_1_forward() = 0;
    virtual void wrap(bool on) = 0;
    virtual bool get_wrap() = 0;
    // Both limits are exclusive: a column limit of 32 wraps the cursor once it reaches 32.
    virtual void set_wrap_limits(double first_line, double line_limit, double first_column, double column_limit) = 0;
    virtual void clear_screen(SDL_Color colour) = 0;
    virtual void DrawRect(SDL_Color colour, double x1, double y1, double x2, double y2) = 0;
    // Window pixels, with no viewport offset or cell scaling, unlike DrawRect.
    virtual void DrawAbsoluteRect(SDL_Color colour, int x1, int y1, int x2, int y2) = 0;
    virtual void DrawLine(SDL_Color colour, double x1, double y1, double x2, double y2) = 0;
    virtual void DrawPoint(SDL_Color colour, double x, double y) = 0;
    virtual void FillRect(SDL_Color colour, double x1, double y1, double x2, double y2) = 0;
    virtual void FillRectWithColour(SDL_Color colour, const SDL_Rect& rect) = 0;
    // Uses whatever draw colour the renderer has at the time.
    virtual void FillRectSimple(const SDL_Rect& rect) = 0;
    virtual void RenderCopy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination) = 0;
    virtual void SetTextureAlphaMod(int code, int alpha) = 0;
    virtual void set_viewport(const Viewport& viewport) = 0;
    virtual GameTexInfo* get_GameTexInfo(int code) = 0;
    virtual void overwrite_GameTexInfo(int code, const GameTexInfo* record) = 0;
};
