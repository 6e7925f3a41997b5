// Viewport.cpp: the position mapping, in the precision the renderer has always used.
#include "graphics/Viewport.h"

#include "services/Numeric.h"

tw::WindowPoint Viewport::map(float line, float column) const {
    if (cell_coords == tw::CELL_BASED) {
        float size = static_cast<float>(cell_size);
        // The sums are done in integers, as the renderer always did; wrap-around stays defined.
        auto sum = [](std::int32_t a, std::int32_t b, int c) {
            return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) +
                                    static_cast<std::uint32_t>(c));
        };
        return {sum(x, origin_x, tw::truncate_to_int(size * column)), sum(y, origin_y, tw::truncate_to_int(size * line))};
    }
    return {tw::truncate_to_int(static_cast<float>(origin_x) + (static_cast<float>(x) + column)),
            tw::truncate_to_int(static_cast<float>(origin_y) + (static_cast<float>(y) + line))};
}
