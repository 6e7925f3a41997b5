// MazeCellSize.cpp: the cell-size rule and the zoom loop.
#include "scene/MazeCellSize.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double size_limit = 1'000'000.0;  // a request this small in pixels per cell means "near zero"
constexpr int zoom_step_bound = 100'000;     // far more than 8/9 or 9/8 steps from any double to 0 or infinity

// Truncation toward zero of a value known to lie within ±size_limit × 1.2 (or NaN, giving 0).
int truncated(double value) {
    if (!(std::fabs(value) <= 2.0 * size_limit)) {
        return std::isnan(value) ? 0 : static_cast<int>(std::copysign(2.0 * size_limit, value));
    }
    return static_cast<int>(value);
}

}  // namespace

CellSizing compute_cell_size(int viewport_w, int viewport_h, RequestedCells requested, bool hexagonal,
                             int current_cell_size) {
    const double by_height = std::trunc(std::min(viewport_h / requested.height, size_limit));
    const double by_width = viewport_w / requested.width;
    int size = by_height <= by_width ? truncated(by_height) : truncated(by_width);
    if (hexagonal) {
        size = truncated(size / hexagonal_line_step);
    }
    if (size >= size_limit) {
        size = current_cell_size < static_cast<int>(2 * size_limit) ? current_cell_size + 2 : current_cell_size;
        requested = {static_cast<double>(viewport_w) / size, static_cast<double>(viewport_h) / size};
    }
    if (size % 2 != 0) {
        size -= 1;
    }
    // Also for even results: a size of 0 would divide by zero when a click is reported in cells.
    return {std::max(size, smallest_cell_size), requested};
}

CellSizing zoomed_cell_size(int viewport_w, int viewport_h, RequestedCells requested, bool hexagonal,
                            int current_cell_size, bool zoom_in) {
    const double factor = zoom_in ? 0.8888888888888888 : 1.125;
    CellSizing sizing{current_cell_size, requested};
    for (int step = 0; step < zoom_step_bound && sizing.cell_size == current_cell_size; ++step) {
        sizing.requested.width *= factor;
        sizing.requested.height *= factor;
        sizing = compute_cell_size(viewport_w, viewport_h, sizing.requested, hexagonal, current_cell_size);
    }
    return sizing;
}

}  // namespace tw
