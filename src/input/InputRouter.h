// InputRouter.h: where mouse and gesture events go. Owned by the application; free of Lua and SDL, so
// it is driven with plain values (by the frame loop, by scripts through run_mouse_target, by tests).
//
// A mouse event is offered, unless a gesture is in progress, first to the mouse targets front to back
// (the first whose shape contains the point runs and swallows it, whatever it does with it), then to
// the clickables front to back (the first that reports it consumed stops it), and last, for presses,
// releases and drags, to the script. Gesture events turn into discrete rotate and pinch steps.
//
// Receivers are owned elsewhere (mostly by script userdata) and leave the registries in their
// destructors. A receiver's callback may run any script, which may add, remove or destroy any
// receiver, this one included. So the clickable walk goes over a snapshot and, before each call,
// checks that the entry is still registered; an entry carries a serial number, so a receiver that was
// destroyed and another one that was made at the same address are never confused. After a receiver
// returns, nothing of it is touched again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

class Clickable;
class MouseTargetBaseType;

namespace tw {

// The script calls the router makes (the zari functions); the application implements them.
class InputScriptCalls {
public:
    enum class Mouse { pressed, released, down_moved };
    // mousepressed, mousereleased or mouse_down_moved with x, y, false, right.
    virtual void mouse(Mouse call, int x, int y, bool right) = 0;
    virtual void gesture_rotate(bool clockwise, double x, double y) = 0;  // "clockwise" / "anticlockwise"
    virtual void gesture_pinch(bool out, double x, double y) = 0;         // "out" / "in"
    virtual void gesture_fingers(int finger_count, double x, double y) = 0;
    virtual ~InputScriptCalls() = default;
};

struct GestureState {
    bool gesture_active = false;
    double gesture_idle_seconds = 0.0;
    double rotation_accumulator = 0.0;
    double pinch_accumulator = 0.0;
    int last_finger_count = 0;  // never reset
};

class InputRouter {
public:
    static constexpr double rotation_step = std::numbers::pi / 16;
    static constexpr double pinch_step = 0.02;
    static constexpr double gesture_idle_limit_seconds = 0.25;
    // A gesture event reports at most this many steps of each kind; more is no real gesture.
    static constexpr int max_steps_per_event = 64;

    explicit InputRouter(InputScriptCalls* script = nullptr) : script_(script) {}
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;
    // The registries are emptied without touching the receivers.
    ~InputRouter() = default;

    // Mouse targets: added at the front (a target may be added more than once: the first copy that
    // contains a point acts); removal removes every copy. Null logs a line and does nothing.
    void add_mouse_target(MouseTargetBaseType* target);
    void remove_mouse_target(MouseTargetBaseType* target);
    // Offers one event to the mouse targets only; true when a target contained the point.
    bool run_mouse_target(double x, double y, bool down, bool moved);

    // Clickables: at_front moves the receiver to the front (draw lists, most recent first); otherwise
    // it is added at the back unless it is registered already (maze presentations). Null logs a line.
    void add_clickable_target(Clickable* target, bool at_front);
    void remove_clickable_target(Clickable* target);

    // The handlers the frame loop calls, positions in drawable pixels; buttons as SDL numbers them
    // (1 left, 2 middle, 3 right).
    void mouse_pressed(int x, int y, int button);
    void mouse_released(int x, int y, int button);
    void mouse_down_moved(int x, int y, int button);
    void mouse_moved(int x, int y);
    void multi_gesture(int finger_count, double d_theta, double d_dist, double x, double y);
    // Once per frame with the frame's seconds: a gesture ends after more than 0.25 s without events.
    void gesture_timeout(double frame_seconds);

    const GestureState& gestures() const { return gestures_; }
    bool has_clickable_target(const Clickable* target) const;
    std::size_t mouse_target_count() const { return mouse_targets_.size(); }
    std::size_t clickable_count() const { return clickables_.size(); }

private:
    struct ClickableEntry {
        Clickable* receiver;
        std::uint64_t serial;
    };

    // Offers the event to targets and clickables; true when one of them took it.
    bool offer(int x, int y, bool down, bool moved);
    bool still_registered(const ClickableEntry& entry) const;
    void call_script(InputScriptCalls::Mouse call, int x, int y, int button);
    // Reports whole steps of the accumulator, keeping the remainder.
    template <class Report>
    void report_steps(double& accumulator, double delta, double step, Report report);

    InputScriptCalls* script_;
    std::vector<MouseTargetBaseType*> mouse_targets_;  // no snapshot needed: only the target that runs calls a script
    std::vector<ClickableEntry> clickables_;
    std::uint64_t next_serial_ = 1;
    GestureState gestures_;
};

}  // namespace tw
