// FrameTiming.h: frame pacing and the elapsed time handed to update, kept apart from SDL for testing.
#pragma once

#include <cstdint>

namespace tw {

// Sleeps the rest of each frame period (at least 1 ms), or a fixed delay per frame.
struct FramePacer {
    std::int32_t target_fps = 60;
    std::int32_t frame_ms = 16;
    std::uint32_t last_frame_end = 0;
    std::int32_t fixed_delay_ms = 1;

    void set_frame_rate(std::int32_t fps);  // frame period 1000 / fps; fps at least 1
    void set_test_rate(std::int32_t fps);   // fps_test: also the fixed delay; fps at least 1
    // How long to sleep when the frame's work ended at tick now.
    std::uint32_t sleep_ms(std::uint32_t now, bool fixed_delay) const;
};

// Seconds between frames from a 32-bit millisecond tick that may wrap around.
class FrameClock {
public:
    double elapsed_seconds(std::uint32_t now);

private:
    bool started_ = false;
    std::uint32_t previous_ = 0;
};

}  // namespace tw
