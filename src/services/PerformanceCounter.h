// PerformanceCounter.h: a high-resolution interval timer over SDL's performance counter. A counter
// holds one reading; the difference of two readings converts to seconds.
#pragma once

#include <cstdint>

class PerformanceFrequencyCounter {
public:
    PerformanceFrequencyCounter();  // holds the current reading
    explicit PerformanceFrequencyCounter(std::uint64_t reading) : reading_(reading) {}

    void set_now();
    // Seconds from the other counter's reading to this one's; 0 when there is no other counter.
    // Negative when the other counter holds the later reading.
    double result_of_subtract_arg(const PerformanceFrequencyCounter* other) const;

    std::uint64_t reading() const { return reading_; }

private:
    std::uint64_t reading_;
};
