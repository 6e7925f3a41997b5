// RenderBatch.h: lets the renderer batch glyph drawing without changing a single pixel.
//
// Printing a cell is a background fill and then a glyph copy. Drawn as they come, a grid printed cell by
// cell costs two draw calls per cell: a fill breaks SDL's merging of copies, and so does every change
// of colour modulation. The batch defers fills and copies and emits all fills first, then all copies,
// each group in program order. That gives the same pixels as long as no fill lands on a glyph copied
// before it in the batch; a fill that might is preceded by a flush. Overlap is tracked on a grid of
// 8-pixel blocks, conservatively (a false alarm only costs an early flush).
//
// Where the renderer draws vertex geometry, the fills go out as one SDL_RenderGeometry call with a
// colour per vertex and the copies as one call per run of copies from the same texture, so a full
// grid costs a few draw calls whatever its size. The vertices are worked out as SDL works out those of
// a fill and of a plain copy (source clipped to the texture, empty or off-screen copies skipped, the
// texture's alpha modulation unless the copy sets its own), so the pixels are those of drawing one by
// one. Rotated, flipped and huge copies, a renderer with a scale, and renderers without geometry (or whose
// own blitting is faster, as the software renderer's) keep the copy-by-copy path.
// Nothing else touches the renderer or a texture without flushing first: the graphics context hands
// the renderer out only through MyGraphics_render::with_renderer, which opens a Direct on the batch.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

class RenderBatch {
public:
    explicit RenderBatch(SDL_Renderer* renderer);

    // Whether fills and plain copies go out as vertex geometry where the renderer allows it (the
    // default); off, everything is drawn copy by copy.
    void use_geometry(bool on) { geometry_wanted_ = on; }
    bool draws_geometry() const;
    RenderBatch(const RenderBatch&) = delete;
    RenderBatch& operator=(const RenderBatch&) = delete;

    struct Copy {
        SDL_Texture* texture;
        SDL_Rect source;
        SDL_Rect destination;
        // Colour modulation red, green, blue. Alpha 255 draws with the texture's own alpha; any other
        // alpha is set for this copy alone and the texture's alpha is 255 afterwards (the dim print).
        SDL_Color modulation;
        double angle;
        SDL_Point centre;
        bool has_centre;
        SDL_RendererFlip flip;
    };

    void fill(const SDL_Rect& area, SDL_Color colour);
    // Returns 0, or while a Direct lives the result of drawing the copy at once.
    int copy(const Copy& copy);
    // Emits everything deferred. Returns the result of the last copy (0, or SDL's negative error).
    int flush();
    bool empty() const { return fills_.empty() && copies_.empty(); }
    // Forgets everything deferred without drawing it (the textures may be gone).
    void discard();

    // Direct use of the renderer: made, it flushes; while one lives, fills and copies are drawn at
    // once, so drawing done meanwhile by its holder stays in program order.
    class Direct {
    public:
        explicit Direct(RenderBatch& batch) : batch_(batch) {
            batch_.flush();
            ++batch_.direct_uses_;
        }
        ~Direct() { --batch_.direct_uses_; }
        Direct(const Direct&) = delete;
        Direct& operator=(const Direct&) = delete;
        SDL_Renderer* renderer() const { return batch_.renderer_; }

    private:
        RenderBatch& batch_;
    };

private:
    struct Fill {
        SDL_Rect area;
        SDL_Color colour;
    };

    bool covers_copied_glyph(const SDL_Rect& area) const;
    int emit_one_by_one();
    int emit_geometry();
    int draw_copy(const Copy& copy);
    // Adds the copy's two triangles to the current run, unless SDL would draw nothing for it (its
    // source misses the texture, or its destination the viewport `area`).
    void add_copy_vertices(const Copy& copy, SDL_Rect texture_size, std::uint8_t alpha, SDL_Rect area);
    int draw_run(SDL_Texture* texture);  // the vertices gathered, as one call
    void mark_copied(const SDL_Rect& area);
    template <class Visit>
    bool for_each_block(const SDL_Rect& area, Visit&& visit) const;

    SDL_Renderer* renderer_;
    bool geometry_supported_ = false;  // the renderer draws vertex geometry and copies are no faster
    bool geometry_wanted_ = true;
    std::vector<Fill> fills_;
    std::vector<Copy> copies_;
    std::vector<SDL_Vertex> vertices_;
    // Block b is covered by a copy of this batch when block_batch_[b] == batch_id_.
    std::vector<std::uint32_t> block_batch_;
    std::uint32_t batch_id_ = 1;
    bool untracked_copy_ = false;  // a copy too large for the grid: every fill flushes first
    int direct_uses_ = 0;          // live Direct objects
};
