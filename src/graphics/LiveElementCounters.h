// LiveElementCounters.h: how many scene elements exist, for the statistics overlay. Lua-thread states
// make scene objects too, so the counts are atomic; constructors add one, destructors take it away.
#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

struct LiveElementCounters {
    std::atomic<std::int32_t> draw_list_elements{0};
    std::atomic<std::int32_t> maze_elements{0};
};

inline LiveElementCounters& live_element_counters() {
    static LiveElementCounters counters;
    return counters;
}

// A member that counts its owner while it lives: CountedElement<&LiveElementCounters::maze_elements>.
template <std::atomic<std::int32_t> LiveElementCounters::*Counter>
class CountedElement {
public:
    CountedElement() noexcept { ++(live_element_counters().*Counter); }
    CountedElement(const CountedElement&) noexcept : CountedElement() {}
    CountedElement& operator=(const CountedElement&) noexcept { return *this; }
    ~CountedElement() { --(live_element_counters().*Counter); }
};

}  // namespace tw
