// RenderBatch.cpp: deferred fills and copies, the overlap grid, and emission in batch-friendly order.
#include "graphics/RenderBatch.h"

#include "app/Diagnostics.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

RenderBatch::RenderBatch(SDL_Renderer* renderer)
    : renderer_(renderer), block_batch_(static_cast<std::size_t>(grid_columns) * grid_rows, 0) {
    fills_.reserve(4096);
    copies_.reserve(4096);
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
    int result = 0;
    for (const Fill& f : fills_) {
        SDL_SetRenderDrawColor(renderer_, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
        SDL_RenderFillRect(renderer_, &f.area);
    }
    for (const Copy& c : copies_) {
        if (c.texture == nullptr) {
            continue;
        }
        int mod_result = SDL_SetTextureColorMod(c.texture, c.modulation.r, c.modulation.g, c.modulation.b);
        if (mod_result != 0) {
            fatal_sdl_error("SDL_SetTextureColorMod", mod_result);
        }
        if (c.modulation.a != 255) {
            SDL_SetTextureAlphaMod(c.texture, c.modulation.a);
        }
        result = SDL_RenderCopyEx(renderer_, c.texture, &c.source, &c.destination, c.angle,
                                  c.has_centre ? &c.centre : nullptr, c.flip);
        if (c.modulation.a != 255) {
            SDL_SetTextureAlphaMod(c.texture, 255);
        }
    }
    discard();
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
