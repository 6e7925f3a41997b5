// MazeDrawList.cpp: insertion in layer order, removal, drawing a cell's entries, and the lifetimes
// of lists and elements in either order.
#include "scene/MazeDrawList.h"

#include "app/core/Diagnostics.h"
#include "graphics/MyGraphics.h"

#include <algorithm>

MazeDrawListElement::MazeDrawListElement(MazeDrawList* list, int glyph, int layer, double angle)
    : glyph_(glyph), layer_(layer), angle_(angle) {
    if (list == nullptr || !list->is_live()) {
        fatal_error("MazeDrawListElement got something without correct magic. Aborting!");
    }
    list_ = list;
    list->attached_.attach(*this);
    list->insert(this);
}

MazeDrawListElement::~MazeDrawListElement() {
    if (list_ != nullptr) {
        list_->remove_all(this);  // an element shown twice leaves no entry behind
        list_->attached_.detach(*this);
    }
}

void MazeDrawListElement::hide() {
    if (list_ != nullptr) {
        list_->remove_first(this);
    }
}

void MazeDrawListElement::show() {
    if (list_ != nullptr) {
        list_->insert(this);
    }
}

void MazeDrawListElement::set_layer(int layer) {
    if (list_ != nullptr) {
        list_->remove_first(this);
        layer_ = layer;
        list_->insert(this);
    }
}

MazeDrawList::~MazeDrawList() {
    attached_.detach_all([](MazeDrawListElement& element) { element.list_ = nullptr; });
    elements_.clear();
    magic_ = 0;
}

void MazeDrawList::check_integrity() const {
    if (std::find(elements_.begin(), elements_.end(), nullptr) != elements_.end()) {
        fatal_error("MazeDrawList has gone pear-shaped");
    }
}

void MazeDrawList::insert(MazeDrawListElement* element) {
    auto at = std::find_if(elements_.begin(), elements_.end(),
                           [layer = element->layer_](const MazeDrawListElement* e) { return e->layer_ >= layer; });
    elements_.insert(at, element);
}

void MazeDrawList::remove_first(const MazeDrawListElement* element) {
    auto found = std::find(elements_.begin(), elements_.end(), element);
    if (found != elements_.end()) {
        elements_.erase(found);
    }
}

void MazeDrawList::remove_all(const MazeDrawListElement* element) { std::erase(elements_, element); }

namespace {

void begin_cell(MyGraphics& graphics, bool transparent) {
    if (transparent) {
        graphics.set_bg_transparent();
    } else {
        graphics.set_bg_opaque();
    }
}

// Prints one entry if its layer lies in range; false once the layer is above the range, which ends
// the walk over an ascending list. Only the first entry may paint the background.
template <class Print>
bool draw_entry(MyGraphics& graphics, int layer, int minimum_layer, int highest_layer, Print print) {
    if (layer > highest_layer) {
        return false;
    }
    if (layer >= minimum_layer) {
        print();
    }
    graphics.set_bg_transparent();
    return true;
}

}  // namespace

void MazeDrawList::draw_entries(MyGraphics& graphics, int minimum_layer, int highest_layer, bool transparent,
                                float line, float column) {
    begin_cell(graphics, transparent);
    if (elements_.empty() && draw_empty_) {
        graphics.print_block_at_current(' ', 1, 1, line, column, 0.0);
    }
    // Drawing runs no script, so the entries cannot change during this walk.
    for (MazeDrawListElement* element : elements_) {
        const auto print = [&] {
            graphics.print_block_at_current(element->current_glyph(), element->width(), element->height(), line,
                                            column, element->angle());
        };
        if (!draw_entry(graphics, element->layer(), minimum_layer, highest_layer, print)) {
            break;
        }
    }
    graphics.set_bg_opaque();
}

void MazeDrawList::draw_single(MyGraphics& graphics, int glyph, int layer, int minimum_layer, int highest_layer,
                               bool transparent, float line, float column) {
    begin_cell(graphics, transparent);
    draw_entry(graphics, layer, minimum_layer, highest_layer,
               [&] { graphics.print_block_at_current(glyph, 1, 1, line, column, 0.0); });
    graphics.set_bg_opaque();
}
