// FrameTiming.cpp: pacing arithmetic, tick differences across the 32-bit wrap, the gesture time-out.
#include "app/game/FrameTiming.h"

namespace tw {

void FramePacer::set_frame_rate(std::int32_t fps) {
    target_fps = fps;
    frame_ms = 1000 / fps;
}

void FramePacer::set_test_rate(std::int32_t fps) {
    target_fps = fps;
    frame_ms = 1000 / fps;
    fixed_delay_ms = 1000 / fps;
}

std::uint32_t FramePacer::sleep_ms(std::uint32_t now, bool fixed_delay) const {
    if (fixed_delay) {
        return fixed_delay_ms > 0 ? static_cast<std::uint32_t>(fixed_delay_ms) : 0;
    }
    std::uint32_t elapsed = now - last_frame_end;  // unsigned: right across a wrap of the tick
    if (frame_ms > 0 && static_cast<std::uint32_t>(frame_ms) > elapsed) {
        return static_cast<std::uint32_t>(frame_ms) - elapsed;
    }
    return 1;
}

double FrameClock::elapsed_seconds(std::uint32_t now) {
    if (!started_) {
        started_ = true;
        previous_ = now;
    }
    std::uint32_t difference = now - previous_;
    previous_ = now;
    return difference / 1000.0;
}

}  // namespace tw
