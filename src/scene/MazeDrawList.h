// MazeDrawList.h: the short list of glyph elements of one maze cell, kept in ascending layer order
// (a new element goes before those of equal layer), drawn at the cell's position.
//
// The list does not own its elements: the maze owns the ones it makes, scripts own theirs through their
// userdata. Besides its entries (where an element shown twice has two), the list keeps the chain of
// every element attached to it, shown or hidden; its destructor detaches them all, and an element's
// destructor removes all of its entries, so neither side is ever left with a pointer to freed memory.
#pragma once

#include "graphics/LiveElementCounters.h"
#include "scene/AttachedElements.h"

#include <cstdint>
#include <vector>

class MazeDrawList;
class MyGraphics;

class MazeDrawListElement {
public:
    // Inserted into the list at once, in layer order.
    MazeDrawListElement(MazeDrawList* list, int glyph, int layer, double angle);
    virtual ~MazeDrawListElement();
    MazeDrawListElement(const MazeDrawListElement&) = delete;
    MazeDrawListElement& operator=(const MazeDrawListElement&) = delete;

    virtual int current_glyph() { return glyph_; }

    // Script methods.
    void update_glyph(int glyph) { glyph_ = glyph; }
    void hide();  // removes one entry from the list, if there is one
    void show();  // adds an entry in layer order, even when one is there already

    // Removed, given the layer, and inserted again (which also shows a hidden element); an element
    // without a list keeps its layer.
    void set_layer(int layer);
    int layer() const { return layer_; }
    void set_angle(double angle) { angle_ = angle; }
    double angle() const { return angle_; }
    void set_width(int width) { width_ = width; }
    void set_height(int height) { height_ = height; }
    int width() const { return width_; }
    int height() const { return height_; }
    MazeDrawList* list() const { return list_; }

private:
    friend class MazeDrawList;

    tw::CountedElement<&tw::LiveElementCounters::maze_elements> counted_;
    MazeDrawList* list_ = nullptr;
    int glyph_;
    int layer_;
    double angle_;
    int height_ = 1;
    int width_ = 1;
    tw::AttachmentLink<MazeDrawListElement> attachment_;
};

class MazeDrawList {
public:
    static constexpr std::uint64_t live_magic = 0x12344321;

    MazeDrawList() = default;
    virtual ~MazeDrawList();
    MazeDrawList(const MazeDrawList&) = delete;
    MazeDrawList& operator=(const MazeDrawList&) = delete;

    // Fatal when an entry is null.
    void check_integrity() const;

    // Prints the entries whose layers lie from minimum_layer to highest_layer at (line, column) with
    // the graphics context's current colours. Only the first entry may paint the background; an empty
    // list paints just the background when draw_empty is on.
    void draw_entries(MyGraphics& graphics, int minimum_layer, int highest_layer, bool transparent, float line,
                      float column);
    // Draws what a list holding one static element (glyph, layer, 1 x 1, angle 0) would draw.
    static void draw_single(MyGraphics& graphics, int glyph, int layer, int minimum_layer, int highest_layer,
                            bool transparent, float line, float column);

    void set_draw_empty(bool on) { draw_empty_ = on; }
    bool draw_empty() const { return draw_empty_; }
    bool is_live() const { return magic_ == live_magic; }
    std::uint64_t magic() const { return magic_; }
    const std::vector<MazeDrawListElement*>& entries() const { return elements_; }

private:
    friend class MazeDrawListElement;

    void insert(MazeDrawListElement* element);
    void remove_first(const MazeDrawListElement* element);
    void remove_all(const MazeDrawListElement* element);

    std::uint64_t magic_ = live_magic;
    std::vector<MazeDrawListElement*> elements_;  // ascending layer
    tw::AttachedElements<MazeDrawListElement, &MazeDrawListElement::attachment_> attached_;
    bool draw_empty_ = true;
};
