// PathGridFuzzer.cpp: PathGrid::decode on any bytes. Checks: a refusal names its damage; a grid that
// decodes encodes to text that decodes to the same costs, and a walk and a distance map on it (when
// small) keep to the grid and end where they should.
#include "services/PathGrid.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const char* damage = nullptr;
    std::optional<tw::PathGrid> grid = tw::PathGrid::decode(input, damage);
    if (!grid) {
        require(damage != nullptr && damage[0] != '\0');
        return 0;
    }
    const std::optional<tw::PathGrid> again = tw::PathGrid::decode(grid->encode(), damage);
    require(again && again->lines() == grid->lines() && again->columns() == grid->columns());
    for (int line = 0; line < grid->lines(); ++line) {
        for (int column = 0; column < grid->columns(); ++column) {
            require(std::bit_cast<std::uint64_t>(again->cost(line, column)) ==
                    std::bit_cast<std::uint64_t>(grid->cost(line, column)));
        }
    }
    if (grid->lines() == 0 || grid->columns() == 0 || grid->lines() * grid->columns() > 4096) {
        return 0;
    }
    const tw::GridCell corner{0, 0};
    const tw::GridCell far{grid->lines() - 1, grid->columns() - 1};
    for (const std::optional<double> diagonal : {std::optional<double>{}, std::optional<double>{1.5}}) {
        if (grid->find_path(corner, far, diagonal)) {
            require(grid->path().empty() ? corner == far : grid->path().back() == far);
            for (const tw::GridCell& cell : grid->path()) require(grid->in_grid(cell.line, cell.column));
        }
        const tw::DistanceMap map = grid->distance_map({&far, 1}, diagonal);
        require(map.distance(far.line, far.column) == 0.0);
        const std::optional<tw::GridCell> step = map.next_step(corner.line, corner.column);
        require(!step || map.in_grid(step->line, step->column));
    }
    return 0;
}
