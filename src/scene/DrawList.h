// DrawList.h: a set of movable glyph sprites (DrawListElement) on a grid of cells inside a rectangle
// of the screen, drawn in layer order and offered mouse events as a clickable.
//
// The list does not own its elements (scripts do, through their userdata). It keeps two views of them:
// `elements`, the shown ones in drawing order (layer, ties in the order they were shown), and the chain
// of every element attached to it, shown or hidden, so its destructor can detach them all. Elements
// leave both in their own destructors, so neither ever holds a freed element.
//
// Click callbacks run scripts, and a script may hide, show, move or destroy any element, or this list
// with its owner, during the call. handle_mouse therefore walks a copy of the candidates, checks after
// every callback that the list still lives, and asks the live list whether each further candidate is
// still shown in it before touching it.
#pragma once

#include "graphics/Viewport.h"
#include "input/Clickable.h"
#include "scene/AttachedElements.h"
#include "scene/DrawListElement.h"
#include "scene/OccludingMaze.h"

#include <cstdint>
#include <memory>
#include <vector>

class DrawListOwner;
class MyGraphics;
namespace tw {
class InputRouter;
}

class DrawList : public Clickable {
public:
    static constexpr std::uint64_t live_magic = 0x13218887;
    static constexpr std::int32_t PIXEL_BASED = tw::PIXEL_BASED;
    static constexpr std::int32_t CELL_BASED = tw::CELL_BASED;

    // router: where the list registers itself as clickable; null where nothing registers (Lua threads).
    explicit DrawList(tw::InputRouter* router, DrawListOwner* owner = nullptr);
    ~DrawList() override;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Script methods.
    void render_simple(MyGraphics* graphics);
    void set_rect(int x1, int y1, int x2, int y2);
    void set_size(int size);
    void set_draw_location_mode(int mode) { viewport_.cell_coords = mode; }
    double get_line_in_pixels(double line) const;
    double get_column_in_pixels(double column) const;

    // Draws the shown elements in layer order, shifted back by the offsets; over a maze (square layout,
    // cell coordinates) each element is followed by the maze cells around it that should cover it.
    void render_complex(MyGraphics* graphics, OccludingMaze* maze, const tw::MazeViewLayers* view_layers,
                        float line_offset, float column_offset);
    bool handle_mouse(int x, int y, bool down, bool moved) override;

    // Unlinks a shown element; an element believed shown and not found writes a log line.
    void remove_element(DrawListElement* element);

    bool is_live() const { return magic_ == live_magic; }
    std::uint64_t magic() const { return magic_; }
    Viewport& viewport() { return viewport_; }
    const Viewport& viewport() const { return viewport_; }
    DrawListOwner* owner() const { return owner_; }
    const std::vector<DrawListElement*>& shown_elements() const { return elements_; }

private:
    friend class DrawListElement;

    // Element bookkeeping, used by DrawListElement.
    void attach(DrawListElement& element);
    void detach(DrawListElement& element);
    void append_element(DrawListElement* element);
    // Puts the list at the front of the router's clickables; the router holds it there once.
    void register_clickable();

    void sort_by_layer();
    void draw_occluding_cells(MyGraphics& graphics, OccludingMaze& maze, const tw::MazeViewLayers& view_layers,
                              const DrawListElement& element, float line_offset, float column_offset);

    std::uint64_t magic_ = live_magic;
    Viewport viewport_;
    DrawListOwner* owner_;
    tw::InputRouter* router_;
    std::vector<DrawListElement*> elements_;
    tw::AttachedElements<DrawListElement, &DrawListElement::attachment_> attached_;
    // Expires when the list dies: a walk that ran a callback checks it before going on.
    std::shared_ptr<const DrawList*> alive_;
};
