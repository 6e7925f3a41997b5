// PresentationMazeDrawing.cpp: printing the visible lines of the grid, then the mobs over it.
//
// Lines are cut at the bottom of the viewport (a line one above the first visible one is drawn too,
// for a fractional scroll position); columns run to the right end of the maze and the renderer's clip
// rectangle cuts them, so wide or rotated elements reaching back into view are still seen. Integer
// arithmetic on the scroll position is done in 64 bits: offsets and line numbers come from scripts.
#include "graphics/MyGraphics.h"
#include "scene/PresentationMaze.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Truncation toward zero, held within a range where sums with script integers cannot overflow.
std::int64_t truncated(float value) {
    constexpr float limit = 1e12f;
    if (std::isnan(value)) return 0;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

}  // namespace

void PresentationMaze::print_selected(MyGraphics& graphics, int first, int count) {
    graphics.set_viewport(viewport_);

    const std::int64_t top = truncated(line_offset_);
    std::int64_t start = top + first - 1;  // one line above the first visible one
    if (start > max_line_) {
        return;
    }
    double position = static_cast<double>(start) - line_offset_;
    if (top + first <= 0) {
        if (start + count < 0) {
            return;
        }
        start = 0;
        position = -static_cast<double>(line_offset_);  // where line 0 lies, whatever first is
    }
    std::int64_t lines = count;
    if (start + lines > max_line_ + 1) {
        lines = max_line_ + 1 - start;
    }

    const double limit = hexagonal_ ? available_height_ / line_step_ : available_height_;
    const std::int64_t first_column = truncated(column_offset_);
    const std::int64_t left = first_column > 0 ? first_column - 1 : 0;
    for (std::int64_t k = 0; k < lines; ++k, position += line_step_) {
        const std::int64_t line = start + k;
        if (position >= limit || line > max_line_) {
            break;
        }
        double column_position = static_cast<double>(left) - column_offset_;
        for (std::int64_t column = left; column <= max_column_; ++column, column_position += column_step_) {
            const double shift = hexagonal_ && column % 2 != 0 ? 0.5 * line_step_ : 0.0;
            const int l = static_cast<int>(line);
            const int c = static_cast<int>(column);
            draw_cell(graphics, l, c, 0, cells_.view_layers[l][c], false, static_cast<float>(position + shift),
                      static_cast<float>(column_position));
        }
    }

    mobs_.render_complex(&graphics, this, &cells_.view_layers, line_offset_, column_offset_);
}

void PresentationMaze::draw_cell(MyGraphics& graphics, int line, int column, int minimum_layer, int view_layer,
                                 bool force_transparent, float line_position, float column_position) {
    if (line < 0 || line >= grid_lines || column < 0 || column >= grid_columns) {
        return;
    }
    graphics.set_fg_colour(cells_.fg_colours[line][column]);
    graphics.set_bg_fullcolour(cells_.bg_colours[line][column]);
    const bool transparent = force_transparent || hexagonal_;
    if (MazeDrawList* list = cells_.lists[line][column]) {
        list->draw_entries(graphics, minimum_layer, view_layer, transparent, line_position, column_position);
    } else if (const CompactBase* compact = compact_base(line, column)) {
        MazeDrawList::draw_single(graphics, compact->glyph, compact->layer, minimum_layer, view_layer, transparent,
                                  line_position, column_position);
    } else {
        empty_list_.draw_entries(graphics, minimum_layer, view_layer, transparent, line_position, column_position);
    }
}
