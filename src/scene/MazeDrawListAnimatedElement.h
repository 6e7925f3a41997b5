// MazeDrawListAnimatedElement.h: a maze cell element that cycles through a list of glyphs, one every
// interval, on the millisecond clock.
//
// The animation keeps its phase: the current frame's start time moves on in whole intervals, never
// reset to "now", so a frame is skipped rather than stretched when drawing comes late. Catching up
// after a long pause is one step of arithmetic, not a loop per missed interval. An element without
// frames shows a blank (glyph 32); an interval that is not a positive finite number never advances.
#pragma once

#include "scene/MazeDrawList.h"

#include <cstddef>
#include <vector>

class MazeDrawListAnimatedElement : public MazeDrawListElement {
public:
    // Inserted at once, at layer `layer`, with no frames and interval 0.
    MazeDrawListAnimatedElement(MazeDrawList* list, int layer);

    // The frame for the animation clock's time now.
    int current_glyph() override;
    // The frame for the given clock time, in milliseconds.
    int glyph_at(double now_ms);

    // Script methods.
    void update_glyph_list(std::vector<int> frames);  // keeps the frame unless it is out of range
    bool setInterval(double milliseconds) {
        interval_ms_ = milliseconds;
        return true;
    }

    const std::vector<int>& frames() const { return frames_; }
    double interval_ms() const { return interval_ms_; }
    double frame_time() const { return frame_time_; }
    std::size_t frame() const { return frame_; }

    // The clock every animation reads, in milliseconds; tests set their own, null restores SDL's.
    using Clock = double (*)();
    static void set_clock(Clock clock);

private:
    std::vector<int> frames_;
    double interval_ms_ = 0.0;
    double frame_time_ = 0.0;  // clock time at which the current frame began
    std::size_t frame_ = 0;
};
