// DrawListElement.cpp: showing, hiding and moving between lists, compound-glyph parts, drawing and
// the click.
#include "scene/DrawListElement.h"

#include "app/core/Diagnostics.h"
#include "graphics/Colour.h"
#include "graphics/MyGraphics.h"
#include "scene/DrawList.h"

#include <algorithm>
#include <atomic>

namespace {

// Each element takes the next value by post-increment, starting at 1; DrawList::handle_mouse
// compares it to tell a new element from a freed one at the same address.
std::atomic<std::uint64_t> next_serial{1};

}  // namespace

DrawListElement::DrawListElement(DrawList* list, int glyph, float line, float column, int layer,
                                 SDL_Color fg_colour)
    : line_(line),
      column_(column),
      layer_(layer),
      fg_colour_(tw::pack_colour(fg_colour)),
      base_{glyph, 0, 0.0f, 0.0f, true},
      serial_(next_serial++) {
    // A null list, or one whose magic is no longer the live value, goes to fatal_error before the
    // element attaches anywhere.
    if (list == nullptr || !list->is_live()) {
        fatal_error("DrawListElement got something without correct magic. Aborting!");
    }
    // The element is attached but not shown: it is in the list's chain, not its drawing order.
    draw_list_ = list;
    list->attach(*this);
}

// After a dying list has called forget_list, draw_list_ is null and the destructor touches no
// list.
DrawListElement::~DrawListElement() {
    if (draw_list_ != nullptr) {
        if (shown_) {
            draw_list_->remove_element(this);
        }
        draw_list_->detach(*this);
    }
}

void DrawListElement::show(bool skip_click) {
    // The check keeps the element in at most one entry of the drawing order; with no list, show
    // does nothing.
    if (draw_list_ == nullptr || shown_) {
        return;
    }
    // Appended at the back, so the stable layer sort draws it after elements of its layer that
    // were shown earlier.
    draw_list_->append_element(this);
    if (has_click_callback_ && !skip_click) {
        draw_list_->register_clickable();
    }
    shown_ = true;
}

void DrawListElement::hide() {
    if (shown_) {
        draw_list_->remove_element(this);
        shown_ = false;
    }
}

void DrawListElement::set_draw_list(DrawList* list, float line, float column, bool skip_click) {
    // Hiding first takes the element out of the old list's drawing order while draw_list_ still
    // names that list.
    hide();
    // Attaching again to the list it is already in would relink a linked element, so attach and
    // detach happen only when the list changes.
    if (list != draw_list_) {
        if (draw_list_ != nullptr) {
            draw_list_->detach(*this);
        }
        draw_list_ = list;
        if (list != nullptr) {
            list->attach(*this);
        }
    }
    line_ = line;
    column_ = column;
    show(skip_click);
}

// No detach here: the list's detach_all has already unlinked the element.
void DrawListElement::forget_list() {
    shown_ = false;
    draw_list_ = nullptr;
}

int DrawListElement::new_compound_glyph(int glyph, int layer, bool visible, float line_offset, float column_offset) {
    const int index = part_count();
    more_parts_.push_back(GlyphPart{glyph, layer, line_offset, column_offset, visible});
    // The order is made only when the first extra part comes, and then holds the base index 0
    // first.
    if (part_order_.empty()) {
        part_order_.push_back(0);
    }
    // The order is sorted already: the new part goes after every part of its layer or below, where a
    // stable sort would put it, without sorting again (adding n parts stays linear per part).
    const auto after = std::upper_bound(part_order_.begin(), part_order_.end(), layer,
                                        [this](int new_layer, std::uint32_t existing) {
                                            // Example: parts 0 and 1 with layers 0 and 5 give
                                            // order [0, 1]; a new part 2 of layer 0 goes after
                                            // part 0, giving [0, 2, 1].
                                            return new_layer < get_part(static_cast<int>(existing)).layer;
                                        });
    part_order_.insert(after, static_cast<std::uint32_t>(index));
    return index;
}

void DrawListElement::set_compound_glyph_layer(int index, int layer) {
    part(index).layer = layer;
    // A changed layer can break the order anywhere, so the whole order is sorted again, ties kept
    // in their current order.
    sort_parts();
}

void DrawListElement::set_compound_glyph_offsets(int index, float line_offset, float column_offset) {
    GlyphPart& p = part(index);
    p.line_offset = line_offset;
    p.column_offset = column_offset;
}

void DrawListElement::sort_parts() {
    std::stable_sort(part_order_.begin(), part_order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return get_part(static_cast<int>(a)).layer < get_part(static_cast<int>(b)).layer;
    });
}

double DrawListElement::get_line_in_pixels() const {
    return draw_list_ != nullptr ? draw_list_->get_line_in_pixels(line_) : 0.0;
}

double DrawListElement::get_column_in_pixels() const {
    return draw_list_ != nullptr ? draw_list_->get_column_in_pixels(column_) : 0.0;
}

void DrawListElement::set_fg_colour(SDL_Color colour) { fg_colour_ = tw::pack_colour(colour); }

void DrawListElement::set_click_callback(tw::ScriptValue callback, tw::ScriptValue value_1, tw::ScriptValue value_2) {
    const bool has = callback.is_function();
    click_callback_ = std::move(callback);
    click_value_1_ = std::move(value_1);
    click_value_2_ = std::move(value_2);
    // The values are replaced either way; only a change between function and non-function moves
    // the element.
    if (has == has_click_callback_) {
        return;
    }
    if (shown_) {
        // Shown again at the back, so a new callback registers the list as clickable.
        hide();
        // The flag is set before show, so show registers the list when the new callback is a
        // function.
        has_click_callback_ = has;
        show(false);
    } else {
        has_click_callback_ = has;
    }
}

void DrawListElement::set_background_mode(MyGraphics& graphics) const {
    if (bg_transparent_) {
        graphics.set_bg_transparent();
    } else {
        graphics.set_bg_opaque();
    }
}

void DrawListElement::print_glyph(MyGraphics& graphics, int glyph, float line, float column) const {
    if (dim_) {
        graphics.dim_on();
    }
    graphics.print_block_at(tw::unpack_colour(fg_colour_), tw::unpack_colour(bg_colour_), glyph, width_, height_, line,
                            column, angle_, size_ratio_);
    if (dim_) {
        graphics.dim_off();
    }
}

void DrawListElement::render(MyGraphics& graphics, float line_offset, float column_offset) const {
    set_background_mode(graphics);
    const float line = line_ - line_offset;
    const float column = column_ - column_offset;
    auto print = [&](const GlyphPart& p) {
        if (p.visible) {
            print_glyph(graphics, p.glyph, line + p.line_offset, column + p.column_offset);
        }
    };
    // With parts, index 0 is in part_order_, so the base is drawn there in its layer place and not
    // twice.
    if (part_order_.empty()) {
        print(base_);
    }
    for (std::uint32_t index : part_order_) {
        print(get_part(static_cast<int>(index)));
    }
}

bool DrawListElement::contains(double row, double column, double cell_extent) const {
    // Strict bounds: a click on the left or top edge misses. Example: column 3, width 2, ratio 1,
    // extent 1 covers columns over 3 and under 5.
    return column > column_ && row > line_ && column < column_ + column_span() * cell_extent &&
           row < line_ + height_ * cell_extent * size_ratio_;
}

bool DrawListElement::click(bool down, bool& consumed) {
    const bool was_down = last_down_;
    last_down_ = down;
    // The callback runs only on release after a press; last_down_ is already updated, so a
    // repeated release does nothing.
    if (!was_down || down || !click_callback_.is_function()) {
        return false;
    }
    const tw::ScriptCallResult result = tw::call_script(click_callback_, {&click_value_1_, &click_value_2_});
    // From here on this element may be gone.
    if (!result.ok) {
        fatal_error("DrawListElement click callback failed: %s", result.error.c_str());
    }
    // consumed belongs to the caller, so setting it touches nothing of a possibly freed element.
    consumed = result.truthy;
    return true;
}
