// FrameStatistics.h: the one frame-statistics object. The frame loop marks where each frame starts
// and where its work is done; the time between two frame starts is kept as a sample (the last 3600,
// one minute at 60 frames per second); and at the end of each draw step the overlay prints frame
// rates, the live scene-element counts and a line of the scripts' own in the top left corner,
// while scripts have switched it on (zari.debug:info_toggle()).
//
// The overlay's numbers are recomputed on every sixth shown frame only, so a hidden overlay costs a
// counter read and a queue push per frame. It leaves its full-screen viewport (and, when shown, its
// colours and cursor) in the graphics context: scripts set their own at the start of their draw.
#pragma once

#include "graphics/Viewport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

class MyGraphics;

namespace tw {

// Frame times in milliseconds, oldest first, and the figures the overlay shows from them.
class FrameTimes {
public:
    static constexpr std::size_t sample_limit = 3600;
    static constexpr std::size_t recent_count = 5;

    void add(double milliseconds);  // drops the oldest sample once the limit is reached
    void recompute();
    std::size_t size() const { return samples_.size(); }

    double recent_average_ms = 0;
    double recent_max_ms = 0;
    double overall_min_ms = 0;  // held at 9999 at most
    double overall_max_ms = 0;
    double overall_average_ms = 0;

private:
    std::deque<double> samples_;
};

class FrameStatistics {
public:
    // The frame loop's marks.
    void frame_started();
    void frame_work_done();
    void frame_drawn();
    // From the second frame on: sets the overlay's viewport, takes the frame's sample and, while
    // shown, prints the overlay.
    void draw_overlay(MyGraphics& graphics);

    // Script methods of zari.debug.
    void info_toggle() { show_info_ = !show_info_; }
    void set_lua_info_string(std::string text) { lua_info_string_ = std::move(text); }

    bool shown() const { return show_info_; }
    const FrameTimes& times() const { return times_; }
    // The five overlay lines, with the figures as they stand.
    std::array<std::string, 5> overlay_lines() const;

    // The counter marks, for tests that play frames at chosen times.
    void frame_started_at(std::uint64_t counter);
    void take_sample(std::uint64_t frequency);

private:
    bool show_info_ = false;
    std::int32_t frame_count_ = -1;
    std::uint64_t frame_start_ = 0;
    std::uint64_t previous_frame_start_ = 0;
    std::uint64_t work_done_at_ = 0;
    std::uint64_t drawn_at_ = 0;
    std::int32_t refresh_count_ = 0;
    FrameTimes times_;
    std::string lua_info_string_;
    Viewport viewport_;  // the whole 1024 x 768 screen in 32-pixel cells
};

// The process-wide object, made on first use.
FrameStatistics& frame_statistics();

}  // namespace tw
