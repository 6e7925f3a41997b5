// InputRouter.cpp: the registries, the order in which receivers are offered a mouse event, and the
// gesture accumulator.
#include "input/InputRouter.h"

#include "app/core/Diagnostics.h"
#include "input/Clickable.h"
#include "input/MouseTarget.h"

#include <algorithm>
#include <cmath>

namespace tw {

void InputRouter::add_mouse_target(MouseTargetBaseType* target) {
    if (target == nullptr) {
        log_message("add_mouse_target with NULL target?");
        return;
    }
    // Inserting at the front lets the most recently added target win where shapes overlap, because
    // run_mouse_target walks from the beginning.
    mouse_targets_.insert(mouse_targets_.begin(), target);
}

void InputRouter::remove_mouse_target(MouseTargetBaseType* target) {
    if (target == nullptr) {
        log_message("remove_mouse_target with NULL target?");
        return;
    }
    // std::erase drops every matching copy, so one call undoes any number of adds; a pointer that
    // is not registered leaves the registry unchanged.
    std::erase(mouse_targets_, target);
}

bool InputRouter::run_mouse_target(double x, double y, bool down, bool moved) {
    for (MouseTargetBaseType* target : mouse_targets_) {
        if (target->contains(x, y)) {
            // The walk ends here: the callback may change the registry or destroy the target.
            target->run(down, moved, x, y);
            // This is true even when run() ignored a motion event because the target does not care
            // about that kind of motion. Such motion is swallowed and never reaches the clickables
            // or the script.
            return true;
        }
    }
    return false;
}

void InputRouter::add_clickable_target(Clickable* target, bool at_front) {
    if (target == nullptr) {
        log_message("add_clickable_target with NULL target?");
        return;
    }
    if (at_front) {
        // The old entry is dropped and a new one is inserted with a fresh serial. A walk already
        // in progress then finds the old serial gone and does not offer this event to the receiver
        // again.
        std::erase_if(clickables_, [target](const ClickableEntry& e) { return e.receiver == target; });
        clickables_.insert(clickables_.begin(), {target, next_serial_++});
    } else if (!has_clickable_target(target)) {
        // This path keeps an existing entry and its serial. Re-adding a receiver during a walk
        // therefore neither duplicates nor reorders it.
        clickables_.push_back({target, next_serial_++});
    }
}

void InputRouter::remove_clickable_target(Clickable* target) {
    if (target == nullptr) {
        log_message("remove_clickable_target with NULL target?");
        return;
    }
    std::erase_if(clickables_, [target](const ClickableEntry& e) { return e.receiver == target; });
}

bool InputRouter::has_clickable_target(const Clickable* target) const {
    return std::any_of(clickables_.begin(), clickables_.end(),
                       [target](const ClickableEntry& e) { return e.receiver == target; });
}

// Example: the entry {p, 5} is removed and a new receiver is registered at address p as {p, 9}.
// The snapshot's {p, 5} finds no serial 5, so it is skipped.
bool InputRouter::still_registered(const ClickableEntry& entry) const {
    return std::any_of(clickables_.begin(), clickables_.end(),
                       [&entry](const ClickableEntry& e) { return e.serial == entry.serial; });
}

bool InputRouter::offer(int x, int y, bool down, bool moved) {
    if (run_mouse_target(x, y, down, moved)) {
        return true;
    }
    // The copy keeps callbacks that add or remove clickables from invalidating this loop. Entries
    // added during the walk are not offered this event.
    const std::vector<ClickableEntry> snapshot = clickables_;
    for (const ClickableEntry& entry : snapshot) {
        if (still_registered(entry) && entry.receiver->handle_mouse(x, y, down, moved)) {
            return true;
        }
    }
    return false;
}

void InputRouter::call_script(InputScriptCalls::Mouse call, int x, int y, int button) {
    if (script_ != nullptr) {
        // Only button 3 counts as right; left and middle both reach the script as not right.
        script_->mouse(call, x, y, button == 3);
    }
}

void InputRouter::mouse_pressed(int x, int y, int button) {
    // While a gesture is active, presses, releases and drags are dropped outright, not offered to
    // anyone, until gesture_timeout ends the gesture.
    if (!gestures_.gesture_active && !offer(x, y, true, false)) {
        call_script(InputScriptCalls::Mouse::pressed, x, y, button);
    }
}

void InputRouter::mouse_released(int x, int y, int button) {
    if (!gestures_.gesture_active && !offer(x, y, false, false)) {
        call_script(InputScriptCalls::Mouse::released, x, y, button);
    }
}

void InputRouter::mouse_down_moved(int x, int y, int button) {
    if (!gestures_.gesture_active && !offer(x, y, true, true)) {
        call_script(InputScriptCalls::Mouse::down_moved, x, y, button);
    }
}

void InputRouter::mouse_moved(int x, int y) {
    if (!gestures_.gesture_active) {
        offer(x, y, false, true);  // plain motion never reaches the script
    }
}

template <class Report>
void InputRouter::report_steps(double& accumulator, double delta, double step, Report report) {
    if (std::isfinite(delta)) {  // a broken delta would keep the accumulator from ever settling
        accumulator += delta;
    }
    // Example: an accumulator of 0.05 with pinch_step 0.02 reports two positive steps and keeps
    // about 0.01. A negative accumulator steps up toward zero the same way, so the remainder keeps
    // the sweep's sign.
    for (int reported = 0; std::abs(accumulator) >= step; ++reported) {
        if (reported == max_steps_per_event) {
            // fmod keeps the accumulator's sign and leaves less than one step.
            accumulator = std::fmod(accumulator, step);  // the rest of an impossible sweep is dropped
            break;
        }
        const bool positive = accumulator >= 0;
        accumulator += positive ? -step : step;
        report(positive);
    }
}

void InputRouter::multi_gesture(int finger_count, double d_theta, double d_dist, double x, double y) {
    // Every gesture event restarts the idle timer, so gesture_timeout ends a gesture only after a
    // quiet stretch.
    gestures_.gesture_idle_seconds = 0.0;
    gestures_.gesture_active = true;
    // Rotation is reported before pinch; a positive d_theta turns into clockwise steps, a negative
    // one into anticlockwise steps.
    report_steps(gestures_.rotation_accumulator, d_theta, rotation_step, [&](bool clockwise) {
        if (script_ != nullptr) {
            script_->gesture_rotate(clockwise, x, y);
        }
    });
    report_steps(gestures_.pinch_accumulator, d_dist, pinch_step, [&](bool out) {
        if (script_ != nullptr) {
            script_->gesture_pinch(out, x, y);
        }
    });
    // The count is reported only when it changes. A new gesture with the same finger count as the
    // last one reports no count.
    if (finger_count != gestures_.last_finger_count) {
        gestures_.last_finger_count = finger_count;
        if (script_ != nullptr) {
            script_->gesture_fingers(finger_count, x, y);
        }
    }
}

void InputRouter::gesture_timeout(double frame_seconds) {
    if (!gestures_.gesture_active) {
        return;
    }
    gestures_.gesture_idle_seconds += frame_seconds;
    // The comparison is strict. With frames of 0.1 s the idle time runs 0.1, 0.2, 0.3, so the
    // gesture ends on the third quiet frame.
    if (gestures_.gesture_idle_seconds > gesture_idle_limit_seconds) {
        gestures_.gesture_active = false;
        // Partial steps are dropped so the next gesture starts from zero; last_finger_count is
        // kept.
        gestures_.rotation_accumulator = 0.0;
        gestures_.pinch_accumulator = 0.0;
    }
}

}  // namespace tw
