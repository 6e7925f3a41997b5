// PresentationMaze.h: a grid of glyph cells (a maze, a dungeon level, a board) drawn inside a rectangle
// of the screen, with a list of moving things (the mobs) drawn over it.
//
// The grid has a fixed capacity of 200 lines x 500 columns, of which a loaded maze uses the top-left
// part. Every cell has an element list, colours, a view layer (the highest element layer drawn) and a
// line-of-sight pass mask. Most cells of a real level hold nothing but their base glyph or nothing at
// all, so the per-cell arrays are small values and a cell's element list is made only when the cell
// first gets an element (or a script asks for the list); an empty cell costs 35 bytes.
//
// A static base glyph of size 1 x 1 and angle 0 in a cell without a list is kept compact, as a glyph
// and a layer in the per-cell arrays, and drawn as a list holding only that element would be drawn:
// a list, its entry buffer and an element would cost about 150 bytes more per cell, which for a
// maze with a glyph in every cell is most of its memory. The compact glyph becomes a real element
// in a new list as soon as the cell's list is made (a script asks for it, a script element or an
// animation goes there) or the glyph gets a size or an angle; from then on the cell is what it
// would have been had the element existed from the start. Compact glyphs count as maze elements.
//
// The presentation owns the base elements it makes (loading, set_glyph); elements that scripts add to
// a cell list or to the mobs list belong to their userdata and are detached when the lists die.
// Scrolling is a fractional offset in lines and columns; zoom changes the cell size. In a Lua thread's
// state there is no input router: such a presentation never registers anywhere and is never drawn.
#pragma once

#include "app/host/ScriptCallback.h"
#include "input/Clickable.h"
#include "scene/DrawList.h"
#include "scene/DrawListOwner.h"
#include "scene/FieldOfView.h"
#include "scene/LineOfSight.h"
#include "scene/MazeCellSize.h"
#include "scene/MazeDrawList.h"
#include "scene/MazeDrawListAnimatedElement.h"
#include "scene/OccludingMaze.h"

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class MyGraphics;
namespace tw {
class InputRouter;
}

class PresentationMaze : public DrawListOwner, public Clickable, public OccludingMaze {
public:
    static constexpr int grid_lines = tw::maze_grid_lines;
    static constexpr int grid_columns = tw::maze_grid_columns;

    // The request is finite and not negative (the script interface refuses anything else); router is
    // null where nothing registers.
    PresentationMaze(double requested_width, double requested_height, tw::InputRouter* router);
    ~PresentationMaze() override;
    PresentationMaze(const PresentationMaze&) = delete;
    PresentationMaze& operator=(const PresentationMaze&) = delete;

    // Loading, step by step as the table is read: clear the base elements, then set the size and fill
    // the cells. A glyph of 32 leaves a cell empty.
    void delete_base_elements();
    void set_loaded_lines(int max_line) { max_line_ = max_line; }
    void set_loaded_columns(int max_column) { max_column_ = max_column; }
    void load_glyph(int line, int column, int glyph);
    void load_animation(int line, int column, int interval_ms, std::vector<int> frames);

    // Cells inside the loaded maze; others end in check's fatal report. The script interface refuses a
    // script's cells outside it first (range_error), as Lua errors the script can catch.
    int get_glyph(int line, int column);
    void set_glyph(int line, int column, int glyph, int layer, int width, int height);
    void update_glyph(int line, int column, int glyph);
    void update_layer(int line, int column, int layer);
    void set_rotation(int line, int column, double angle);
    void check(int line, int column) const;
    // Empty for a cell inside the loaded maze; otherwise the text check logs for it ("Column out of
    // range - actual=8 max=7"; the column is tested first).
    std::string range_error(int line, int column) const;

    // Any cell of the grid, loaded or not; others throw std::out_of_range.
    void set_maze_colours(int line, int column, int fg, const SDL_Color& bg);
    void set_view_layer(int line, int column, int layer);
    MazeDrawList& get_maze_draw_list(int line, int column);
    // The map transform's write: the wall mask for the connected sides (neighbour flags).
    void set_wall_mask(int line, int column, unsigned flags);

    void set_default_maze_colours(int fg, const SDL_Color& bg);
    void set_offset(float line_offset, float column_offset);
    int width() const { return max_column_ + 1; }
    int height() const { return max_line_ + 1; }
    DrawList& get_mobs_draw_list() { return mobs_; }

    // Throws std::invalid_argument for coordinates that are not finite.
    bool line_of_sight(double line0, double column0, double line1, double column1) const;

    // Field of view by the pass masks (FieldOfView.h): the viewer's cell lies in the loaded maze and
    // the radius is finite and not negative (the script interface refuses anything else; here they
    // make an empty field). Loading a maze forgets what was visible and seen.
    int compute_fov(int line, int column, double radius, bool light_walls);
    bool is_in_fov(int line, int column) const { return view_.is_visible(line, column); }
    bool was_seen(int line, int column) const { return view_.was_seen(line, column); }
    void forget_seen() { view_.forget_seen(); }
    bool in_loaded_maze(int line, int column) const {
        return line >= 0 && line <= max_line_ && column >= 0 && column <= max_column_;
    }

    void print(MyGraphics& graphics) { print_selected(graphics, 0, 1000); }
    void print_selected(MyGraphics& graphics, int first, int count);

    // A function registers the maze at the back of the clickables; anything else unregisters it.
    void set_click_callback(tw::ScriptValue callback, tw::ScriptValue value);

    double GetAvailableLevelWidth() const { return available_width_; }
    double GetAvailableLevelHeight() const { return available_height_; }
    int GetCellSize() const { return viewport_.cell_size; }
    void set_render_option(int option);
    void zoom(bool zoom_in);
    void set_rect(int x1, int y1, int x2, int y2);

    // DrawListOwner
    float get_line_offset() override { return line_offset_; }
    float get_column_offset() override { return column_offset_; }
    // Clickable: a release reports the position in fractional cells to the click callback.
    bool handle_mouse(int x, int y, bool down, bool moved) override;
    // OccludingMaze
    int occlusion_height() const override { return height(); }
    int occlusion_width() const override { return width(); }
    bool occlusion_hexagonal() const override { return hexagonal_; }
    void draw_cell(MyGraphics& graphics, int line, int column, int minimum_layer, int view_layer,
                   bool force_transparent, float line_position, float column_position) override;

    const Viewport& viewport() const { return viewport_; }
    bool hexagonal() const { return hexagonal_; }
    std::uint16_t pass_mask(int line, int column) const { return cells_.pass_masks[line][column]; }
    // For inspection: the cell's base element, made from its compact glyph first if need be.
    const MazeDrawListElement* base_element(int line, int column);

private:
    template <class T>
    using Grid = std::array<std::array<T, grid_columns>, grid_lines>;

    // A static base glyph kept without an element: size 1 x 1, angle 0, the only entry of its cell.
    struct CompactBase {
        std::int32_t glyph;
        std::int32_t layer;
    };

    // The per-cell arrays, about 3.5 MB (the compact glyphs' pages only once used), inside the object: a
    // script's presentation lives in its userdata, so the collector sees what it costs.
    struct Cells {
        Grid<MazeDrawList*> lists{};  // made on first use, kept in list_store_
        Grid<MazeDrawListElement*> base_elements{};  // kept in the element stores
        // Read only where compact_present is set, so left uninitialised: unused pages stay unmapped.
        Grid<CompactBase> compact_bases;
        std::bitset<std::size_t{grid_lines} * grid_columns> compact_present;  // never with a list
        tw::MazeViewLayers view_layers;
        Grid<SDL_Color> bg_colours;
        Grid<std::uint8_t> fg_colours;  // simple colours
        tw::PassMaskGrid pass_masks;
    };

    // Fatal for cells outside the loaded maze, with check's log lines. A compact glyph is made an
    // element first.
    MazeDrawListElement* checked_base(int line, int column);
    MazeDrawListElement* base_as_element(int line, int column);
    // The cell's compact glyph, or null.
    CompactBase* compact_base(int line, int column);
    void set_compact_base(int line, int column, int glyph, int layer);
    void drop_compact_base(int line, int column);
    // Throws std::out_of_range outside the grid.
    static void require_in_grid(int line, int column);
    void require_unloaded(int line, int column) const;
    static std::size_t cell_index(int line, int column) {
        return static_cast<std::size_t>(line) * grid_columns + static_cast<std::size_t>(column);
    }
    // Makes the list on first use, with the compact glyph as its element.
    MazeDrawList& cell_list(int line, int column);
    void apply_cell_size(const tw::CellSizing& sizing);

    Cells cells_;
    tw::FieldOfView view_;
    // Stores that never move what they hold. A list lives as long as the presentation; base elements
    // are made by the hundred thousand by one load and dropped together by the next, so they are
    // allocated in blocks rather than one by one.
    std::deque<MazeDrawList> list_store_;
    std::deque<MazeDrawListElement> glyph_store_;
    std::deque<MazeDrawListAnimatedElement> animation_store_;
    int compact_count_ = 0;
    DrawList mobs_;
    MazeDrawList empty_list_;  // stands in for cells whose list was never made
    tw::InputRouter* router_;
    bool registered_ = false;
    int max_line_ = -1;
    int max_column_ = -1;
    float line_offset_ = 0.0f;
    float column_offset_ = 0.0f;
    double available_width_ = 0.0;
    double available_height_ = 0.0;
    tw::RequestedCells requested_;
    Viewport viewport_;
    bool last_down_ = false;
    tw::ScriptValue click_callback_;
    tw::ScriptValue click_value_;
    bool hexagonal_ = false;
    bool draw_empty_ = true;
    double column_step_ = 1.0;
    double line_step_ = 1.0;
};
