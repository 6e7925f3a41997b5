// SurfacePtr.h: ownership and locking of SDL surfaces, and the 32-bit RGBA layout that PNG files
// are read into and written from (red in the lowest byte, alpha in the highest).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace tw {

inline constexpr std::uint32_t rgba_red_mask = 0x000000FF;
inline constexpr std::uint32_t rgba_green_mask = 0x0000FF00;
inline constexpr std::uint32_t rgba_blue_mask = 0x00FF0000;
inline constexpr std::uint32_t rgba_alpha_mask = 0xFF000000;

}  // namespace tw

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new surface in the RGBA layout, all pixels zero (transparent black); empty with SDL's error
// text set when SDL refuses.
inline SurfacePtr create_rgba_surface(int width, int height) {
    return SurfacePtr(SDL_CreateRGBSurface(0, width, height, 32, tw::rgba_red_mask, tw::rgba_green_mask,
                                           tw::rgba_blue_mask, tw::rgba_alpha_mask));
}

// Whether the surface holds 4-byte pixels with exactly the RGBA masks.
inline bool is_rgba_surface(const SDL_Surface& surface) {
    const SDL_PixelFormat* f = surface.format;
    return f != nullptr && f->BytesPerPixel == 4 && f->Rmask == tw::rgba_red_mask &&
           f->Gmask == tw::rgba_green_mask && f->Bmask == tw::rgba_blue_mask && f->Amask == tw::rgba_alpha_mask;
}

// Keeps a surface's pixels addressable for the scope, when SDL says it must be locked for that
// (SDL's lock of a memory surface cannot fail).
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface& surface)
        : surface_(surface), locked_(SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) == 0) {}
    ~SurfaceLock() {
        if (locked_) {
            SDL_UnlockSurface(&surface_);
        }
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    SDL_Surface& surface_;
    bool locked_;
};
