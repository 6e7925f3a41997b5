// DrawList.cpp: the drawing order, rendering with the maze occlusion pass, and the hit test that
// survives callbacks changing the list under it.
#include "scene/DrawList.h"

#include "app/core/Diagnostics.h"
#include "app/core/Numeric.h"
#include "graphics/MyGraphics.h"
#include "input/InputRouter.h"
#include "scene/DrawListOwner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace {

bool lower_layer(const DrawListElement* a, const DrawListElement* b) { return a->get_layer() < b->get_layer(); }

// b - a as a 32-bit size, held at the type's end instead of overflowing.
std::int32_t span(int a, int b) {
    std::int64_t difference = static_cast<std::int64_t>(b) - a;
    return static_cast<std::int32_t>(std::min<std::int64_t>(difference, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

DrawList::DrawList(tw::InputRouter* router, DrawListOwner* owner)
    : owner_(owner), router_(router), alive_(std::make_shared<const DrawList*>(this)) {}

DrawList::~DrawList() {
    alive_.reset();
    if (router_ != nullptr) {
        router_->remove_clickable_target(this);
    }
    attached_.detach_all([](DrawListElement& element) { element.forget_list(); });
    elements_.clear();
    magic_ = 0;
}

void DrawList::render_simple(MyGraphics* graphics) { render_complex(graphics, nullptr, nullptr, 0.0f, 0.0f); }

void DrawList::set_rect(int x1, int y1, int x2, int y2) {
    if (x1 < x2 && y1 < y2) {
        viewport_.SetRect(x1, y1, span(x1, x2), span(y1, y2));
    }
}

void DrawList::set_size(int size) { viewport_.cell_size = size <= 0 ? 1 : size; }

double DrawList::get_line_in_pixels(double line) const {
    double cell = viewport_.cell_size;
    double offset = owner_ != nullptr ? owner_->get_line_offset() : 0.0;
    return cell * line + (viewport_.y - offset * cell);
}

double DrawList::get_column_in_pixels(double column) const {
    double cell = viewport_.cell_size;
    double offset = owner_ != nullptr ? owner_->get_column_offset() : 0.0;
    return cell * column + (viewport_.x - offset * cell);
}

void DrawList::sort_by_layer() {
    // Usually already in order: checking is one pass, sorting would copy the list every frame.
    if (!std::is_sorted(elements_.begin(), elements_.end(), lower_layer)) {
        std::stable_sort(elements_.begin(), elements_.end(), lower_layer);
    }
}

void DrawList::render_complex(MyGraphics* graphics, OccludingMaze* maze, const tw::MazeViewLayers* view_layers,
                              float line_offset, float column_offset) {
    sort_by_layer();
    if (graphics == nullptr) {
        fatal_error("MyGraphics nullptr in render_complex");
    }
    graphics->set_viewport(viewport_);
    bool occlude = maze != nullptr && view_layers != nullptr && viewport_.cell_coords == tw::CELL_BASED &&
                   !maze->occlusion_hexagonal();
    // Drawing runs no script, so the list cannot change during this walk.
    for (const DrawListElement* element : elements_) {
        element->render(*graphics, line_offset, column_offset);
        if (occlude) {
            draw_occluding_cells(*graphics, *maze, *view_layers, *element, line_offset, column_offset);
        }
    }
    graphics->set_bg_opaque();
}

// The 4 x 4 cells around the element: in its own row and the row above, only cells of higher layers
// cover it; in the two rows below, cells of its own layer as well.
void DrawList::draw_occluding_cells(MyGraphics& graphics, OccludingMaze& maze, const tw::MazeViewLayers& view_layers,
                                    const DrawListElement& element, float line_offset, float column_offset) {
    const std::int64_t line = tw::truncate_to_int(element.get_line());
    const std::int64_t column = tw::truncate_to_int(element.get_column());
    const std::int64_t height = std::min(maze.occlusion_height(), tw::maze_grid_lines);
    const std::int64_t width = std::min(maze.occlusion_width(), tw::maze_grid_columns);
    const int layer = element.get_layer();
    const int layer_above = layer == std::numeric_limits<int>::max() ? layer : layer + 1;
    for (std::int64_t row = std::max<std::int64_t>(line - 1, 0); row <= line + 2 && row < height; ++row) {
        for (std::int64_t col = std::max<std::int64_t>(column - 1, 0); col <= column + 2 && col < width; ++col) {
            const int r = static_cast<int>(row), c = static_cast<int>(col);
            maze.draw_cell(graphics, r, c, row <= line ? layer_above : layer,
                           view_layers[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], true,
                           static_cast<float>(r) - line_offset, static_cast<float>(c) - column_offset);
        }
    }
}

bool DrawList::handle_mouse(int x, int y, bool down, bool /*moved*/) {
    const Viewport& v = viewport_;
    if (x < v.x || x > static_cast<std::int64_t>(v.x) + v.w || y < v.y || y > static_cast<std::int64_t>(v.y) + v.h ||
        v.cell_size <= 0) {
        return false;
    }
    // The click in the list's own units, as the renderer places elements: cells, or pixels in any mode
    // but cell coordinates. The owner's offsets move the drawing by as many units.
    const bool pixels = v.cell_coords != tw::CELL_BASED;
    const double unit = pixels ? 1.0 : v.cell_size;
    const double cell_extent = pixels ? v.cell_size : 1.0;
    const double line_offset = owner_ != nullptr ? owner_->get_line_offset() : 0.0;
    const double column_offset = owner_ != nullptr ? owner_->get_column_offset() : 0.0;
    const double column = std::trunc(static_cast<double>(x) - v.x + column_offset * unit) / unit;
    const double row = std::trunc(static_cast<double>(y) - (v.y - line_offset * unit)) / unit;

    // The walk goes over a copy; once a callback has run, each further candidate is used only if it
    // is still shown in this list (found among the live elements by address, then by serial).
    struct Candidate {
        DrawListElement* element;
        std::uint64_t serial;
    };
    std::vector<Candidate> candidates;
    for (DrawListElement* element : elements_) {
        if (element->has_click_callback()) {
            candidates.push_back({element, element->serial()});
        }
    }
    const std::weak_ptr<const DrawList*> alive = alive_;
    bool callback_ran = false;
    std::unordered_set<const DrawListElement*> still_shown;
    for (const Candidate& candidate : candidates) {
        if (callback_ran) {
            if (!still_shown.contains(candidate.element) || candidate.element->serial() != candidate.serial) {
                continue;
            }
        }
        DrawListElement& element = *candidate.element;
        if (!element.has_click_callback() || !element.contains(row, column, cell_extent)) {
            continue;
        }
        bool consumed = false;
        if (element.click(down, consumed)) {
            if (consumed || alive.expired()) {
                return consumed;  // the list may be gone: nothing of it is touched any more
            }
            callback_ran = true;
            still_shown = {elements_.begin(), elements_.end()};
        }
    }
    return false;
}

void DrawList::remove_element(DrawListElement* element) {
    auto found = std::find(elements_.begin(), elements_.end(), element);
    if (found == elements_.end()) {
        log_message("Didn't find DLE in draw_list in remove_element()");
        return;
    }
    elements_.erase(found);
}

void DrawList::attach(DrawListElement& element) { attached_.attach(element); }

void DrawList::detach(DrawListElement& element) { attached_.detach(element); }

void DrawList::append_element(DrawListElement* element) { elements_.push_back(element); }

void DrawList::register_clickable() {
    if (router_ != nullptr) {
        router_->add_clickable_target(this, true);
    }
}
