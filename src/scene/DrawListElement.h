// DrawListElement.h: a movable glyph sprite of a draw list: a base glyph and any number of further
// parts (a compound glyph) drawn in part-layer order, a fractional position in lines and columns, a
// layer, colours, dim, size, rotation, and a click callback.
//
// Parts are kept by creation index (index 0 is the base glyph, held in the element itself) and drawn
// through a separate order of indexes sorted by part layer, so adding or re-sorting parts never moves a
// part another index names. An element of one glyph, the common case, needs no order and no allocation:
// drawing it reads the element alone, which keeps a list of thousands cheap to walk every frame.
//
// Drawing and the span the hit test covers are virtual, so a DrawListText (a whole string as one
// element) takes its place in the same lists, layer order and hit test.
//
// An element is hidden (in no list's drawing order) or shown (in exactly one entry of its list's).
// Its list may die first: the list detaches it, and from then on the element has no list, so show
// does nothing and the getters answer as for an element without one.
#pragma once

#include "app/host/ScriptCallback.h"
#include "graphics/LiveElementCounters.h"
#include "scene/AttachedElements.h"

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

class DrawList;
class MyGraphics;

class DrawListElement {
public:
    struct GlyphPart {
        int glyph = 0;
        int layer = 0;
        float line_offset = 0.0f;
        float column_offset = 0.0f;
        bool visible = true;
    };

    // The element starts hidden. fg_colour is the colour record of the script's simple colour.
    DrawListElement(DrawList* list, int glyph, float line, float column, int layer, SDL_Color fg_colour);
    virtual ~DrawListElement();
    DrawListElement(const DrawListElement&) = delete;
    DrawListElement& operator=(const DrawListElement&) = delete;

    void show(bool skip_click = false);
    void hide();
    bool is_visible() const { return shown_; }
    // Leaves the current list and shows the element in `list` at the position; a null list detaches it.
    void set_draw_list(DrawList* list, float line, float column, bool skip_click);
    DrawList* get_draw_list() const { return draw_list_; }

    void set_glyph(int glyph) { base_.glyph = glyph; }
    int get_glyph() const { return base_.glyph; }
    // Compound glyphs. Indexes name parts by creation; is_part_index tells which ones exist.
    int new_compound_glyph(int glyph, int layer, bool visible, float line_offset, float column_offset);
    bool is_part_index(int index) const { return index >= 0 && index < part_count(); }
    int part_count() const { return static_cast<int>(more_parts_.size()) + 1; }
    // The following take an index for which is_part_index holds.
    void set_compound_glyph(int index, int glyph) { part(index).glyph = glyph; }
    void set_compound_glyph_layer(int index, int layer);
    void set_compound_glyph_offsets(int index, float line_offset, float column_offset);
    void show_compound_glyph(int index) { part(index).visible = true; }
    void hide_compound_glyph(int index) { part(index).visible = false; }
    const GlyphPart& get_part(int index) const {
        return index == 0 ? base_ : more_parts_[static_cast<std::size_t>(index) - 1];
    }

    void set_line(float line) { line_ = line; }
    void set_column(float column) { column_ = column; }
    float get_line() const { return line_; }
    float get_column() const { return column_; }
    double get_line_in_pixels() const;
    double get_column_in_pixels() const;
    void set_layer(int layer) { layer_ = layer; }
    int get_layer() const { return layer_; }

    void set_fg_colour(SDL_Color colour);
    void set_fg_fullcolour(std::uint32_t packed) { fg_colour_ = packed; }
    std::uint32_t fg_colour() const { return fg_colour_; }
    void set_bg_colour(std::uint32_t packed) { bg_colour_ = packed; }
    void set_bg_transparent() { bg_transparent_ = true; }
    void set_bg_opaque() { bg_transparent_ = false; }
    void set_bg_transparency(bool transparent) { bg_transparent_ = transparent; }
    void set_dim() { dim_ = true; }
    void set_bright() { dim_ = false; }
    void set_width(int width) { width_ = width; }
    void set_height(int height) { height_ = height; }
    int get_width() const { return width_; }
    int get_height() const { return height_; }
    void set_size_ratio(double ratio) { size_ratio_ = ratio; }
    double get_size_ratio() const { return size_ratio_; }
    void set_angle(double angle) { angle_ = angle; }
    double get_angle() const { return angle_; }

    // A function callback makes the element clickable; anything else makes it not. Showing a
    // clickable element registers its list with the input router.
    void set_click_callback(tw::ScriptValue callback, tw::ScriptValue value_1, tw::ScriptValue value_2);
    bool has_click_callback() const { return has_click_callback_; }

    // Draws the visible parts through the graphics context, the element's position moved back by the
    // offsets (the caller has set the viewport).
    virtual void render(MyGraphics& graphics, float line_offset, float column_offset) const;
    // Whether (row, column), in the list's position units, lies strictly inside the element; a cell
    // spans cell_extent units (1 in cell coordinates, the cell size in pixel coordinates).
    bool contains(double row, double column, double cell_extent) const;
    // The columns the element covers from its column on: its width times its size ratio.
    virtual double column_span() const { return width_ * size_ratio_; }
    // Records the button state; on a change from down to up runs the callback, sets consumed to the
    // truth of its result and returns true. The callback may destroy the element (or its list):
    // nothing of either is touched after the call.
    bool click(bool down, bool& consumed);

    std::uint64_t serial() const { return serial_; }

protected:
    // Prints one glyph of the element at a position already moved back by the offsets, with the
    // element's colours, size, angle and dim; the caller has set the background mode.
    void print_glyph(MyGraphics& graphics, int glyph, float line, float column) const;
    void set_background_mode(MyGraphics& graphics) const;

private:
    friend class DrawList;

    GlyphPart& part(int index) { return const_cast<GlyphPart&>(std::as_const(*this).get_part(index)); }
    void sort_parts();
    // Called by a dying list: the element is hidden and has no list any more.
    void forget_list();

    // What drawing reads comes first, so it shares the element's first cache lines.
    float line_;
    float column_;
    int layer_;
    std::uint32_t fg_colour_;
    std::uint32_t bg_colour_ = 0;
    bool bg_transparent_ = true;
    bool dim_ = false;
    bool shown_ = false;
    bool has_click_callback_ = false;
    int height_ = 1;
    int width_ = 1;
    double angle_ = 0.0;
    double size_ratio_ = 1.0;
    GlyphPart base_;
    std::vector<GlyphPart> more_parts_;      // parts 1 and up, by creation index
    std::vector<std::uint32_t> part_order_;  // every part index, ascending part layer, stable; empty for one part
    DrawList* draw_list_ = nullptr;
    bool last_down_ = false;
    tw::ScriptValue click_callback_;
    tw::ScriptValue click_value_1_;
    tw::ScriptValue click_value_2_;
    tw::AttachmentLink<DrawListElement> attachment_;
    std::uint64_t serial_;  // unique per element ever made: tells a new element from a freed one at its address
    [[no_unique_address]] tw::CountedElement<&tw::LiveElementCounters::draw_list_elements> counted_;
};
