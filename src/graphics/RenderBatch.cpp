// RenderBatch.cpp: deferred fills and copies, the overlap grid, and emission in batch-friendly order.
#include "graphics/RenderBatch.h"

#include "app/core/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr int block_shift = 3;              // 8-pixel blocks
constexpr int grid_columns = 512;           // 4096 pixels; farther positions alias (conservatively)
constexpr int grid_rows = 512;
constexpr int max_blocks_per_side = 64;     // larger areas are treated as covering everything

int block_index(int bx, int by) { return (by & (grid_rows - 1)) * grid_columns + (bx & (grid_columns - 1)); }

// The area a rotated copy can touch: the square around its centre that holds every rotation. Worked
// out in double, since the corners of far-off or huge destinations lie beyond int.
SDL_Rect rotated_bounds(const RenderBatch::Copy& c) {
    if (c.angle == 0.0) {
        return c.destination;
    }
    const double left = c.destination.x, top = c.destination.y;
    const double right = left + c.destination.w, bottom = top + c.destination.h;
    double cx = left + (c.has_centre ? c.centre.x : c.destination.w / 2.0);
    double cy = top + (c.has_centre ? c.centre.y : c.destination.h / 2.0);
    // Farthest corner from the rotation centre.
    double dx = std::max(std::abs(cx - left), std::abs(right - cx));
    double dy = std::max(std::abs(cy - top), std::abs(bottom - cy));
    double r = std::ceil(std::hypot(dx, dy)) + 1.0;
    double x0 = std::floor(cx - r), y0 = std::floor(cy - r);
    if (!(r < 1.0e6) || !(std::abs(x0) < 1.0e9) || !(std::abs(y0) < 1.0e9)) {
        return SDL_Rect{-1000000, -1000000, 2000000, 2000000};  // too large to track: covers everything
    }
    return SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(2 * r) + 1,
                    static_cast<int>(2 * r) + 1};
}

// Whether vertex geometry is the faster way to draw on this renderer. A renderer without it refuses
// any call before looking at the vertices. The software renderer has it, but blits rectangles faster
// than it fills triangles.
bool geometry_pays(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name) == "software") {
        return false;
    }
    SDL_Vertex none{};
    return SDL_RenderGeometry(renderer, nullptr, &none, 0, nullptr, 0) == 0;
}

// Two triangles covering x0..x1, y0..y1 in one colour, with texture coordinates u0..u1, v0..v1.
void add_quad(std::vector<SDL_Vertex>& out, float x0, float y0, float x1, float y1, SDL_Color colour, float u0 = 0,
              float v0 = 0, float u1 = 0, float v1 = 0) {
    const SDL_Vertex top_left{{x0, y0}, colour, {u0, v0}};
    const SDL_Vertex top_right{{x1, y0}, colour, {u1, v0}};
    const SDL_Vertex bottom_left{{x0, y1}, colour, {u0, v1}};
    const SDL_Vertex bottom_right{{x1, y1}, colour, {u1, v1}};
    out.insert(out.end(), {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
}

// Whether the destination meets the viewport's area as SDL tests it before a plain copy (an empty
// or negative size meets nothing).
bool meets(float x, float y, float w, float h, float area_w, float area_h) {
    if (w <= 0.0f || h <= 0.0f || area_w <= 0.0f || area_h <= 0.0f) {
        return false;
    }
    return std::min(x + w, area_w) > std::max(x, 0.0f) && std::min(y + h, area_h) > std::max(y, 0.0f);
}

// Whether a copy's corners lie where the rasteriser splits a quad into the same pixels however it is
// cut into triangles; the corners of far larger ones lose precision differently.
bool within_geometry_range(const SDL_Rect& r) {
    constexpr long long limit = 1 << 15;
    const long long x = r.x, y = r.y;
    return std::abs(x) <= limit && std::abs(y) <= limit && std::abs(x + r.w) <= limit && std::abs(y + r.h) <= limit;
}

}  // namespace

RenderBatch::RenderBatch(SDL_Renderer* renderer)
    : renderer_(renderer),
      geometry_supported_(geometry_pays(renderer)),
      block_batch_(static_cast<std::size_t>(grid_columns) * grid_rows, 0) {
    fills_.reserve(4096);
    copies_.reserve(4096);
}

bool RenderBatch::draws_geometry() const {
    if (!geometry_wanted_ || !geometry_supported_) {
        return false;
    }
    // With a scale SDL rounds the corners of a copy differently from those of geometry.
    float scale_x = 1.0f, scale_y = 1.0f;
    SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
    return scale_x == 1.0f && scale_y == 1.0f;
}

template <class Visit>
bool RenderBatch::for_each_block(const SDL_Rect& area, Visit&& visit) const {
    if (area.w == 0 || area.h == 0) {
        return false;
    }
    // 64-bit ends: areas near the int limits must not overflow. SDL's GPU renderers draw a negative
    // width or height towards the left or top, so such an area covers the pixels before its corner.
    const long long x = area.x, y = area.y;
    long long x0 = std::min(x, x + area.w), x1 = std::max(x, x + area.w) - 1;
    long long y0 = std::min(y, y + area.h), y1 = std::max(y, y + area.h) - 1;
    long long bx0 = x0 >> block_shift, by0 = y0 >> block_shift;
    long long bx1 = x1 >> block_shift, by1 = y1 >> block_shift;
    if (bx1 - bx0 >= max_blocks_per_side || by1 - by0 >= max_blocks_per_side) {
        return visit(-1);  // too large to track block by block
    }
    for (long long by = by0; by <= by1; ++by) {
        for (long long bx = bx0; bx <= bx1; ++bx) {
            if (visit(block_index(static_cast<int>(bx), static_cast<int>(by)))) {
                return true;
            }
        }
    }
    return false;
}

bool RenderBatch::covers_copied_glyph(const SDL_Rect& area) const {
    if (copies_.empty()) {
        return false;
    }
    if (untracked_copy_) {
        return true;
    }
    return for_each_block(area, [this](int block) {
        return block < 0 || block_batch_[static_cast<std::size_t>(block)] == batch_id_;
    });
}

void RenderBatch::mark_copied(const SDL_Rect& area) {
    bool too_large = for_each_block(area, [this](int block) {
        if (block < 0) {
            return true;
        }
        block_batch_[static_cast<std::size_t>(block)] = batch_id_;
        return false;
    });
    if (too_large) {
        untracked_copy_ = true;  // any later fill may cover it
    }
}

void RenderBatch::fill(const SDL_Rect& area, SDL_Color colour) {
    if (covers_copied_glyph(area)) {
        flush();
    }
    fills_.push_back(Fill{area, colour});
    if (direct_uses_ > 0) {
        flush();
    }
}

int RenderBatch::copy(const Copy& c) {
    copies_.push_back(c);
    mark_copied(rotated_bounds(c));
    return direct_uses_ > 0 ? flush() : 0;
}

int RenderBatch::flush() {
    if (empty()) {
        return 0;
    }
    int result = draws_geometry() ? emit_geometry() : emit_one_by_one();
    discard();
    return result;
}

int RenderBatch::draw_copy(const Copy& c) {
    int mod_result = SDL_SetTextureColorMod(c.texture, c.modulation.r, c.modulation.g, c.modulation.b);
    if (mod_result != 0) {
        fatal_sdl_error("SDL_SetTextureColorMod", mod_result);
    }
    if (c.modulation.a != 255) {
        SDL_SetTextureAlphaMod(c.texture, c.modulation.a);
    }
    int result = c.angle == 0.0 && c.flip == SDL_FLIP_NONE
                     ? SDL_RenderCopy(renderer_, c.texture, &c.source, &c.destination)
                     : SDL_RenderCopyEx(renderer_, c.texture, &c.source, &c.destination, c.angle,
                                        c.has_centre ? &c.centre : nullptr, c.flip);
    if (c.modulation.a != 255) {
        SDL_SetTextureAlphaMod(c.texture, 255);
    }
    return result;
}

int RenderBatch::emit_one_by_one() {
    for (const Fill& f : fills_) {
        SDL_SetRenderDrawColor(renderer_, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
        SDL_RenderFillRect(renderer_, &f.area);
    }
    int result = 0;
    for (const Copy& c : copies_) {
        if (c.texture != nullptr) {
            result = draw_copy(c);
        }
    }
    return result;
}

void RenderBatch::add_copy_vertices(const Copy& c, SDL_Rect texture_size, std::uint8_t alpha, SDL_Rect area) {
    SDL_Rect source{};
    if (!SDL_IntersectRect(&c.source, &texture_size, &source)) {
        return;
    }
    const auto x = static_cast<float>(c.destination.x), y = static_cast<float>(c.destination.y);
    const auto w = static_cast<float>(c.destination.w), h = static_cast<float>(c.destination.h);
    if (!meets(x, y, w, h, static_cast<float>(area.w), static_cast<float>(area.h))) {
        return;
    }
    const auto texture_w = static_cast<float>(texture_size.w), texture_h = static_cast<float>(texture_size.h);
    add_quad(vertices_, x, y, x + w, y + h, SDL_Color{c.modulation.r, c.modulation.g, c.modulation.b, alpha},
             static_cast<float>(source.x) / texture_w, static_cast<float>(source.y) / texture_h,
             static_cast<float>(source.x + source.w) / texture_w, static_cast<float>(source.y + source.h) / texture_h);
}

int RenderBatch::draw_run(SDL_Texture* texture) {
    const int count = static_cast<int>(vertices_.size());
    int result = SDL_RenderGeometry(renderer_, texture, vertices_.data(), count, nullptr, 0);
    vertices_.clear();
    return result;
}

int RenderBatch::emit_geometry() {
    vertices_.clear();
    for (const Fill& f : fills_) {
        const auto x = static_cast<float>(f.area.x), y = static_cast<float>(f.area.y);
        add_quad(vertices_, x, y, x + static_cast<float>(f.area.w), y + static_cast<float>(f.area.h), f.colour);
    }
    if (!fills_.empty()) {
        draw_run(nullptr);
        // The draw colour a later clear or plain fill finds, as after filling one by one.
        const SDL_Color last = fills_.back().colour;
        SDL_SetRenderDrawColor(renderer_, last.r, last.g, last.b, last.a);
    }

    int result = 0;              // of the last draw call
    SDL_Rect area{};             // the viewport: copies that miss it are not drawn
    SDL_RenderGetViewport(renderer_, &area);
    SDL_Texture* run = nullptr;  // the texture of the copies in vertices_
    SDL_Rect run_size{};
    Uint8 run_alpha = 255;       // its alpha modulation as a copy drawn now would find it
    auto end_run = [&] {
        if (!vertices_.empty()) {
            result = draw_run(run);
        }
    };
    for (const Copy& c : copies_) {
        if (c.texture == nullptr) {
            continue;
        }
        if (c.angle != 0.0 || c.flip != SDL_FLIP_NONE || !within_geometry_range(c.destination)) {
            end_run();
            run = nullptr;
            result = draw_copy(c);
            continue;
        }
        if (c.texture != run) {
            end_run();
            run = c.texture;
            if (SDL_QueryTexture(run, nullptr, nullptr, &run_size.w, &run_size.h) != 0 ||
                SDL_GetTextureAlphaMod(run, &run_alpha) != 0) {
                fatal_sdl_error("SDL_QueryTexture");
            }
        }
        const bool own_alpha = c.modulation.a != 255;  // the dim print: this alpha, then the texture's is 255
        add_copy_vertices(c, run_size, own_alpha ? c.modulation.a : run_alpha, area);
        if (own_alpha && run_alpha != 255) {
            SDL_SetTextureAlphaMod(run, 255);
            run_alpha = 255;
        }
    }
    end_run();
    return result;
}

void RenderBatch::discard() {
    fills_.clear();
    copies_.clear();
    untracked_copy_ = false;
    if (++batch_id_ == 0) {  // the counter wrapped: old marks could look current again
        std::fill(block_batch_.begin(), block_batch_.end(), 0);
        batch_id_ = 1;
    }
}
