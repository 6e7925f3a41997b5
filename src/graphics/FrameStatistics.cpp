// FrameStatistics.cpp: frame samples, their figures and the overlay that prints them.
#include "graphics/FrameStatistics.h"

#include "graphics/LiveElementCounters.h"
#include "graphics/MyGraphics.h"
#include "graphics/TextPrinting.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace tw {

namespace {

// Simple colour number 7, the palette's WHITE entry (205, 205, 205).
constexpr int white = 7;
constexpr SDL_Color overlay_background{0, 0, 255, 128};
constexpr int refresh_every = 6;  // shown frames per recomputation

// A rate in frames per second with one decimal; a zero time is an infinite rate ("inf").
std::string rate(double milliseconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", 1000.0 / milliseconds);
    return text;
}

}  // namespace

// Popping before pushing keeps the queue at 3600 entries at most.
void FrameTimes::add(double milliseconds) {
    if (samples_.size() >= sample_limit) {
        samples_.pop_front();
    }
    samples_.push_back(milliseconds);
}

void FrameTimes::recompute() {
    // The recent window covers the last five samples, or fewer early on; since recent never
    // exceeds the size, end() minus recent stays inside the queue.
    const std::size_t recent = std::min(recent_count, samples_.size());
    double recent_sum = 0;
    recent_max_ms = 0;
    for (auto it = samples_.end() - static_cast<std::ptrdiff_t>(recent); it != samples_.end(); ++it) {
        recent_sum += *it;
        recent_max_ms = std::max(recent_max_ms, *it);
    }
    // With no samples this gives 0 rather than 0 / 0, which rate then shows as inf.
    recent_average_ms = recent == 0 ? 0 : recent_sum / static_cast<double>(recent);

    double sum = 0;
    // With no samples the minimum stays 9999, which rate prints as 0.1.
    overall_min_ms = 9999;
    overall_max_ms = 0;
    for (double sample : samples_) {
        sum += sample;
        overall_min_ms = std::min(overall_min_ms, sample);
        overall_max_ms = std::max(overall_max_ms, sample);
    }
    overall_average_ms = samples_.empty() ? 0 : sum / static_cast<double>(samples_.size());
}

void FrameStatistics::frame_started() { frame_started_at(SDL_GetPerformanceCounter()); }

// frame_count_ starts at -1 and reaches 1 on the second start, the first one with a real
// previous_frame_start_; draw_overlay waits for that.
void FrameStatistics::frame_started_at(std::uint64_t counter) {
    previous_frame_start_ = frame_start_;
    frame_start_ = counter;
    ++frame_count_;
}

void FrameStatistics::frame_work_done() { work_done_at_ = SDL_GetPerformanceCounter(); }

void FrameStatistics::frame_drawn() { drawn_at_ = SDL_GetPerformanceCounter(); }

void FrameStatistics::take_sample(std::uint64_t frequency) {
    // Example: a counter frequency of 1,000,000 with starts 16,667 ticks apart gives 16.667 ms, or
    // 60.0fps; a zero frequency stores 0, shown as inf.
    const double ticks = static_cast<double>(frame_start_ - previous_frame_start_);
    times_.add(frequency == 0 ? 0.0 : ticks / static_cast<double>(frequency) * 1000.0);
    if (!show_info_) {
        return;
    }
    // Recomputes on every sixth shown frame. Samples still accumulate while hidden, so just after
    // switching on, the figures are those of the last recomputation.
    if (refresh_count_++ >= refresh_every - 1) {
        times_.recompute();
        refresh_count_ = 0;
    }
}

std::array<std::string, 5> FrameStatistics::overlay_lines() const {
    const LiveElementCounters& live = live_element_counters();
    // The longest recent frame gives the lowest rate, hence "min="; the second line shows the
    // highest rate, the average and the lowest over all kept samples.
    return {rate(times_.recent_average_ms) + "fps (min=" + rate(times_.recent_max_ms) + ")",
            rate(times_.overall_min_ms) + ">" + rate(times_.overall_average_ms) + ">" + rate(times_.overall_max_ms),
            "DLE:" + std::to_string(live.draw_list_elements.load()),
            "MD:" + std::to_string(live.maze_elements.load()),
            lua_info_string_};
}

void FrameStatistics::draw_overlay(MyGraphics& graphics) {
    if (frame_count_ < 1) {
        return;  // the first frame has no previous start to measure from
    }
    graphics.set_viewport(viewport_);
    take_sample(SDL_GetPerformanceFrequency());
    if (!show_info_) {
        return;
    }
    graphics.set_fg_colour(white);
    graphics.set_bg_fullcolour(overlay_background);
    graphics.go_to(0, 0);
    const std::array<std::string, 5> lines = overlay_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // Each later line starts at column 0 of the row below wherever the previous print left
            // the cursor.
            graphics.go_to(graphics.get_line() + 1, 0);
        }
        print_string(graphics, lines[i]);
    }
}

FrameStatistics& frame_statistics() {
    static FrameStatistics statistics;
    return statistics;
}

}  // namespace tw
