// MazeDrawListAnimatedElement.cpp: the frame clock.
#include "scene/MazeDrawListAnimatedElement.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

namespace {

// 64-bit ticks: no wrap-around after 49 days freezing every animation.
double sdl_milliseconds() { return static_cast<double>(SDL_GetTicks64()); }

std::atomic<MazeDrawListAnimatedElement::Clock> animation_clock{&sdl_milliseconds};

constexpr int blank_glyph = ' ';
constexpr double exact_step_limit = 9007199254740992.0;  // 2^53: larger step counts are not exact

}  // namespace

MazeDrawListAnimatedElement::MazeDrawListAnimatedElement(MazeDrawList* list, int layer)
    : MazeDrawListElement(list, 0, layer, 0.0) {}

void MazeDrawListAnimatedElement::set_clock(Clock clock) {
    animation_clock = clock != nullptr ? clock : &sdl_milliseconds;
}

int MazeDrawListAnimatedElement::current_glyph() { return glyph_at(animation_clock.load()()); }

int MazeDrawListAnimatedElement::glyph_at(double now_ms) {
    if (frames_.empty()) {
        return blank_glyph;
    }
    const double elapsed = now_ms - frame_time_;
    if (std::isfinite(interval_ms_) && interval_ms_ > 0.0 && elapsed > interval_ms_) {
        // The frames that began strictly before now: the k >= 1 with k * interval < elapsed.
        const double steps = std::ceil(elapsed / interval_ms_) - 1.0;
        if (steps < exact_step_limit) {
            frame_ = (frame_ + static_cast<std::size_t>(std::fmod(steps, static_cast<double>(frames_.size())))) %
                     frames_.size();
            frame_time_ += steps * interval_ms_;
        } else {
            frame_time_ = now_ms;  // beyond counting: the animation restarts its phase here
        }
    }
    if (frame_ >= frames_.size()) {
        frame_ = 0;
    }
    return frames_[frame_];
}

void MazeDrawListAnimatedElement::update_glyph_list(std::vector<int> frames) {
    frames_ = std::move(frames);
    if (frame_ >= frames_.size()) {
        frame_ = 0;
    }
}
