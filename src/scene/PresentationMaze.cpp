// PresentationMaze.cpp: the grid's cells, their editing and range checks, sizing, clicks and the
// pass masks. Drawing is in PresentationMazeDrawing.cpp.
#include "scene/PresentationMaze.h"

#include "app/core/Diagnostics.h"
#include "graphics/Colour.h"
#include "graphics/LiveElementCounters.h"
#include "input/InputRouter.h"
#include "scene/MazeMessages.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace messages = tw::maze_messages;

namespace {

// A blank loads as nothing at all, so the cell stays unloaded; set_glyph puts a new blank element
// on layer 0 instead of the static layer before moving it to the requested layer.
constexpr int blank_glyph = 32;
// The layer of every loaded glyph, and the starting layer of a non-blank element made by
// set_glyph.
constexpr int static_cell_layer = 100;
constexpr int default_view_layer = 32767;
constexpr std::uint8_t default_fg = 15;
constexpr SDL_Color default_bg{0, 0, 0, 255};  // the palette's BLACK

// A grid line holding one value. Whole grids are set by copying it into every line: one block copy per
// line rather than a store per cell, which in checked builds (sanitizers) costs a check per cell.
template <class T>
std::array<T, PresentationMaze::grid_columns> line_of(T value) {
    std::array<T, PresentationMaze::grid_columns> line;
    line.fill(value);
    return line;
}

// Throws before anything is stored, so set_maze_colours and set_default_maze_colours change no
// colour at all when fg is out of range.
std::uint8_t checked_simple_colour(int fg) {
    if (!tw::is_simple_colour(fg)) {
        throw std::out_of_range(messages::not_simple_colour(fg));
    }
    return static_cast<std::uint8_t>(fg);
}

}  // namespace

// The viewport must be set before the size is computed. For a request of 90 x 50 cells, 500 / 50 =
// 10 and 900 / 90 = 10, so the cell size is 10 and 90 x 50 cells are available.
PresentationMaze::PresentationMaze(double requested_width, double requested_height, tw::InputRouter* router)
    : mobs_(router, this),
      router_(router),
      requested_{requested_width, requested_height} {
    cells_.view_layers.fill(line_of<std::int32_t>(default_view_layer));
    cells_.bg_colours.fill(line_of(default_bg));
    cells_.fg_colours.fill(line_of(default_fg));
    cells_.pass_masks.fill(line_of(tw::all_passes));
    viewport_.SetRect(50, 50, 900, 500);
    apply_cell_size(tw::compute_cell_size(viewport_.w, viewport_.h, requested_, hexagonal_, viewport_.cell_size));
}

PresentationMaze::~PresentationMaze() {
    // Compact bases are not objects, so only this call takes them off the live element counter;
    // base elements are freed here while their cell lists still exist.
    delete_base_elements();
    if (registered_ && router_ != nullptr) {
        router_->remove_clickable_target(this);
    }
    // Then the mobs list and every cell list (members, in that order), detaching scripts' elements.
}

void PresentationMaze::delete_base_elements() {
    // Clearing the stores runs each element's destructor, which removes its entries from its list.
    // Nulling base_elements and the present bits lets require_unloaded accept every cell again.
    view_.forget_all();  // loading starts here: what was seen belongs to the old maze
    glyph_store_.clear();  // each leaves its cell's list
    animation_store_.clear();
    cells_.base_elements.fill({});
    cells_.compact_present.reset();
    // Balances the one increment set_compact_base made for each present cell.
    tw::live_element_counters().maze_elements -= compact_count_;
    compact_count_ = 0;
}

// ---- compact base glyphs ----

PresentationMaze::CompactBase* PresentationMaze::compact_base(int line, int column) {
    // compact_bases keeps stale values after a drop; only the present bit says whether a cell's
    // entry counts.
    return cells_.compact_present[cell_index(line, column)] ? &cells_.compact_bases[line][column] : nullptr;
}

void PresentationMaze::set_compact_base(int line, int column, int glyph, int layer) {
    // Only the first base of a cell is counted; overwriting a present one changes glyph and layer
    // but not the counters.
    if (!cells_.compact_present[cell_index(line, column)]) {
        cells_.compact_present.set(cell_index(line, column));
        ++compact_count_;
        ++tw::live_element_counters().maze_elements;
    }
    cells_.compact_bases[line][column] = {glyph, layer};
}

void PresentationMaze::drop_compact_base(int line, int column) {
    // Decrements unconditionally, so callers must first know the cell is present, as cell_list
    // does.
    cells_.compact_present.reset(cell_index(line, column));
    --compact_count_;
    --tw::live_element_counters().maze_elements;
}

// ---- loading ----

void PresentationMaze::load_glyph(int line, int column, int glyph) {
    // Throws std::out_of_range outside the grid and std::logic_error if the cell already holds a
    // base.
    require_unloaded(line, column);
    if (glyph == blank_glyph) {
        return;
    }
    // Without a list the glyph is stored compactly and no list is created; a list that already
    // exists gets a real element beside the script elements.
    if (MazeDrawList* list = cells_.lists[line][column]) {  // script elements stay where they are
        cells_.base_elements[line][column] = &glyph_store_.emplace_back(list, glyph, static_cell_layer, 0.0);
    } else {
        set_compact_base(line, column, glyph, static_cell_layer);
    }
}

void PresentationMaze::load_animation(int line, int column, int interval_ms, std::vector<int> frames) {
    require_unloaded(line, column);
    // Animations always need a list, so one is made here; the element sits on layer 0.
    MazeDrawListAnimatedElement& element = animation_store_.emplace_back(&cell_list(line, column), 0);
    element.setInterval(interval_ms);
    element.update_glyph_list(std::move(frames));
    cells_.base_elements[line][column] = &element;
}

// ---- cells inside the loaded maze ----

void PresentationMaze::check(int line, int column) const {
    const std::string refused = range_error(line, column);
    if (!refused.empty()) {
        log_message("%s", refused.c_str());
        fatal_error("%s", messages::check_failed);
    }
}

std::string PresentationMaze::range_error(int line, int column) const {
    // Columns are tested first: with both out of range only the column message is returned. Maxima
    // are inclusive.
    if (column < 0 || column > max_column_) {
        return messages::column_out_of_range(column, max_column_);
    }
    if (line < 0 || line > max_line_) {
        return messages::line_out_of_range(line, max_line_);
    }
    return {};
}

MazeDrawListElement* PresentationMaze::base_as_element(int line, int column) {
    // A compact base is turned into a real element, which also creates the cell's list, because
    // callers need an element pointer.
    if (compact_base(line, column) != nullptr) {
        cell_list(line, column);  // makes the element
    }
    return cells_.base_elements[line][column];
}

// Even this read converts a compact base into an element and a list.
const MazeDrawListElement* PresentationMaze::base_element(int line, int column) {
    return base_as_element(line, column);
}

MazeDrawListElement* PresentationMaze::checked_base(int line, int column) {
    check(line, column);
    return base_as_element(line, column);
}

int PresentationMaze::get_glyph(int line, int column) {
    check(line, column);
    if (const CompactBase* compact = compact_base(line, column)) {
        return compact->glyph;
    }
    // An animated base returns the frame for the clock's time now; a cell without a base reads as
    // a blank.
    MazeDrawListElement* base = cells_.base_elements[line][column];
    return base != nullptr ? base->current_glyph() : blank_glyph;
}

void PresentationMaze::set_glyph(int line, int column, int glyph, int layer, int width, int height) {
    check(line, column);
    // For example set_glyph(3, 4, '#', 100, 1, 1) on a cell without a list only writes the compact
    // entry; a width of 2 there instead makes the list and an element.
    if (width == 1 && height == 1 && cells_.lists[line][column] == nullptr) {
        set_compact_base(line, column, glyph, layer);  // a cell without a list has no other element
        return;
    }
    // A compact base present here becomes an element first, so the width and height below have
    // somewhere to go.
    MazeDrawListElement* base = checked_base(line, column);
    if (base != nullptr) {
        base->update_glyph(glyph);
    } else {
        base = &glyph_store_.emplace_back(&cell_list(line, column), glyph,
                                          glyph == blank_glyph ? 0 : static_cell_layer, 0.0);
        cells_.base_elements[line][column] = base;
    }
    // Always applied, since set_layer removes and reinserts: this also reorders by the new layer
    // and shows a hidden base.
    base->set_layer(layer);
    base->set_width(width);
    base->set_height(height);
}

void PresentationMaze::update_glyph(int line, int column, int glyph) {
    check(line, column);
    if (CompactBase* compact = compact_base(line, column)) {
        // Unlike set_glyph, neither update creates a base in an empty cell.
        compact->glyph = glyph;
    } else if (MazeDrawListElement* base = cells_.base_elements[line][column]) {
        base->update_glyph(glyph);
    }
}

void PresentationMaze::update_layer(int line, int column, int layer) {
    check(line, column);
    if (CompactBase* compact = compact_base(line, column)) {
        compact->layer = layer;  // the only entry: its place in the list cannot change
    } else if (MazeDrawListElement* base = cells_.base_elements[line][column]) {
        base->set_layer(layer);
    }
}

void PresentationMaze::set_rotation(int line, int column, double angle) {
    check(line, column);
    // Only a positive zero keeps the compact form; -0.0 or any other angle converts the base into
    // an element first.
    if (compact_base(line, column) != nullptr && angle == 0.0 && !std::signbit(angle)) {
        return;  // compact glyphs are unrotated already
    }
    if (MazeDrawListElement* base = checked_base(line, column)) {
        base->set_angle(angle);
    }
}

// ---- any cell of the grid ----

void PresentationMaze::require_in_grid(int line, int column) {
    // Tests against the fixed 200 x 500 grid, not the loaded size that check uses.
    if (line < 0 || line >= grid_lines || column < 0 || column >= grid_columns) {
        throw std::out_of_range(messages::outside_grid(line, column));
    }
}

// Loading fills cells whose base elements were all deleted first; a base element left behind could
// not be freed alone.
void PresentationMaze::require_unloaded(int line, int column) const {
    require_in_grid(line, column);
    if (cells_.base_elements[line][column] != nullptr || cells_.compact_present[cell_index(line, column)]) {
        throw std::logic_error(messages::cell_loaded_twice);
    }
}

MazeDrawList& PresentationMaze::cell_list(int line, int column) {
    // A reference into the grid, so the new list's address is written back into the cell.
    MazeDrawList*& list = cells_.lists[line][column];
    if (list == nullptr) {
        list = &list_store_.emplace_back();
        // A new list takes the current render option, like those set_render_option already
        // updated.
        list->set_draw_empty(draw_empty_);
        if (const CompactBase* compact = compact_base(line, column)) {
            // The copy is taken before the drop; the new element is counted by its own
            // constructor, so the live count is unchanged overall.
            const CompactBase made = *compact;
            drop_compact_base(line, column);
            cells_.base_elements[line][column] = &glyph_store_.emplace_back(list, made.glyph, made.layer, 0.0);
        }
    }
    return *list;
}

void PresentationMaze::set_maze_colours(int line, int column, int fg, const SDL_Color& bg) {
    require_in_grid(line, column);
    cells_.fg_colours[line][column] = checked_simple_colour(fg);
    cells_.bg_colours[line][column] = bg;
}

void PresentationMaze::set_view_layer(int line, int column, int layer) {
    require_in_grid(line, column);
    cells_.view_layers[line][column] = layer;
}

MazeDrawList& PresentationMaze::get_maze_draw_list(int line, int column) {
    // Only the grid is checked, so scripts may ask for lists of cells outside the loaded maze.
    require_in_grid(line, column);
    return cell_list(line, column);
}

void PresentationMaze::set_wall_mask(int line, int column, unsigned flags) {
    require_in_grid(line, column);
    cells_.pass_masks[line][column] = tw::wall_mask(flags);
}

void PresentationMaze::set_default_maze_colours(int fg, const SDL_Color& bg) {
    const std::uint8_t simple = checked_simple_colour(fg);
    cells_.fg_colours.fill(line_of(simple));
    cells_.bg_colours.fill(line_of(bg));
}

void PresentationMaze::set_offset(float line_offset, float column_offset) {
    line_offset_ = line_offset;
    column_offset_ = column_offset;
}

bool PresentationMaze::line_of_sight(double line0, double column0, double line1, double column1) const {
    // Converting first also rejects doubles beyond float range, such as 1e39, which become
    // infinity.
    const float l0 = static_cast<float>(line0);
    const float c0 = static_cast<float>(column0);
    const float l1 = static_cast<float>(line1);
    const float c1 = static_cast<float>(column1);
    if (!std::isfinite(l0) || !std::isfinite(c0) || !std::isfinite(l1) || !std::isfinite(c1)) {
        throw std::invalid_argument(messages::coordinates_not_finite);
    }
    return tw::line_of_sight(cells_.pass_masks, l0, c0, l1, c1);
}

int PresentationMaze::compute_fov(int line, int column, double radius, bool light_walls) {
    return view_.compute(cells_.pass_masks, height(), width(), {line, column, radius, light_walls});
}

// ---- clicks ----

void PresentationMaze::set_click_callback(tw::ScriptValue callback, tw::ScriptValue value) {
    // Read before the move, after which callback may no longer hold its value.
    const bool is_function = callback.is_function();
    click_callback_ = std::move(callback);
    click_value_ = std::move(value);
    if (router_ == nullptr) {
        return;  // a Lua thread's presentation: nothing to register with
    }
    if (is_function) {
        router_->add_clickable_target(this, false);
        registered_ = true;
    } else if (registered_) {
        router_->remove_clickable_target(this);
        registered_ = false;
    }
}

bool PresentationMaze::handle_mouse(int x, int y, bool down, bool /*moved*/) {
    // In 64 bits, so x + w cannot overflow; the right and bottom edges count as inside.
    const std::int64_t right = std::int64_t{viewport_.x} + viewport_.w;
    const std::int64_t bottom = std::int64_t{viewport_.y} + viewport_.h;
    if (x < viewport_.x || x > right || y < viewport_.y || y > bottom) {
        return false;
    }
    // In cells, with fractions: viewport x 50, cell size 10 and a click at x 75 give column 2.5.
    const double column = (static_cast<double>(x) - viewport_.x) / viewport_.cell_size;
    const double line = (static_cast<double>(y) - viewport_.y) / viewport_.cell_size;
    // Updated only for positions inside the viewport. The callback runs on a release that follows
    // a press, and its truthy result is returned.
    const bool was_down = last_down_;
    last_down_ = down;
    if (!was_down || down || !click_callback_.is_function()) {
        return false;
    }
    // The callback may destroy this presentation: copies go into the call, nothing is read after it.
    const tw::ScriptValue callback = click_callback_;
    const tw::ScriptValue value = click_value_;
    const tw::ScriptCallResult result = tw::call_script(callback, {&value, column, line});
    if (!result.ok) {
        fatal_error(messages::click_callback_failed, result.error.c_str());
    }
    return result.truthy;
}

// ---- sizing ----

void PresentationMaze::apply_cell_size(const tw::CellSizing& sizing) {
    requested_ = sizing.requested;
    viewport_.cell_size = sizing.cell_size;
    // For a 900-pixel-wide viewport and cells of 10, 90 columns are available.
    available_width_ = static_cast<double>(viewport_.w) / sizing.cell_size;
    available_height_ = static_cast<double>(viewport_.h) / sizing.cell_size;
    // The mobs' copy of the viewport is refreshed on every size change.
    mobs_.viewport() = viewport_;
}

void PresentationMaze::set_render_option(int option) {
    switch (option) {
        // Options 0 and 1 turn the empty-cell background off or on for every list, including the
        // shared empty one; unknown options are ignored.
        case 0:
        case 1:
            draw_empty_ = option == 1;
            for (MazeDrawList& list : list_store_) {
                list.set_draw_empty(draw_empty_);
            }
            empty_list_.set_draw_empty(draw_empty_);
            break;
        case 2:
            // Layout changes only set the steps; the cell size is recomputed at the next zoom or
            // set_rect.
            hexagonal_ = true;
            column_step_ = tw::hexagonal_column_step;
            line_step_ = tw::hexagonal_line_step;
            break;
        case 3:
            hexagonal_ = false;
            column_step_ = 1.0;
            line_step_ = 1.0;
            break;
        default:
            break;
    }
}

void PresentationMaze::zoom(bool zoom_in) {
    // At the smallest size zooming out cannot shrink the cells further, so the size is only
    // clamped to 8.
    if (viewport_.cell_size <= tw::smallest_cell_size && !zoom_in) {
        viewport_.cell_size = tw::smallest_cell_size;
        return;
    }
    apply_cell_size(tw::zoomed_cell_size(viewport_.w, viewport_.h, requested_, hexagonal_, viewport_.cell_size,
                                         zoom_in));
}

void PresentationMaze::set_rect(int x1, int y1, int x2, int y2) {
    const std::int64_t w = std::int64_t{x2} - x1;
    const std::int64_t h = std::int64_t{y2} - y1;
    // For example set_rect(10, 10, 5, 40) gives w = -5 and leaves the viewport and cell size
    // unchanged.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) {
        return;  // empty, inverted, or wider than a viewport can say
    }
    viewport_.SetRect(x1, y1, static_cast<int>(w), static_cast<int>(h));
    apply_cell_size(tw::compute_cell_size(viewport_.w, viewport_.h, requested_, hexagonal_, viewport_.cell_size));
}
