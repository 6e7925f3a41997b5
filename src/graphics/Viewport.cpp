// Viewport.cpp: the position mapping, in the precision the renderer has always used.
#include "graphics/Viewport.h"

#include "app/core/Numeric.h"

namespace {

// The sums are done in 32-bit integers, as the renderer always did; wrap-around stays defined.
int wrapping_sum(std::int32_t a, std::int32_t b, int c) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) +
                            static_cast<std::uint32_t>(c));
}

}  // namespace

tw::WindowPoint Viewport::map(float line, float column) const {
    if (cell_coords == tw::CELL_BASED) {
        float size = static_cast<float>(cell_size);
        return offset(tw::truncate_to_int(size * column), tw::truncate_to_int(size * line));
    }
    return {tw::truncate_to_int(static_cast<float>(origin_x) + (static_cast<float>(x) + column)),
            tw::truncate_to_int(static_cast<float>(origin_y) + (static_cast<float>(y) + line))};
}

tw::WindowPoint Viewport::offset(int dx, int dy) const {
    return {wrapping_sum(x, origin_x, dx), wrapping_sum(y, origin_y, dy)};
}
