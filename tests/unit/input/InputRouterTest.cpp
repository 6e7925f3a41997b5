// InputRouterTest.cpp: which receiver gets a mouse event, receivers that change the registries while
// they are offered one, and the gesture accumulator, all driven with plain values.
#include "input/Clickable.h"
#include "input/InputRouter.h"
#include "input/MouseTarget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Log = std::vector<std::string>;

// Suffix for a log line: flags(true, true) gives " down moved" and flags(false, false) an empty
// string, so a plain release logs just the name.
std::string flags(bool down, bool moved) { return std::string(down ? " down" : "") + (moved ? " moved" : ""); }

// Stands in for the script: each call the router makes is appended to the shared log as a line of
// text.
class RecordingScript : public tw::InputScriptCalls {
public:
    explicit RecordingScript(Log& log) : log_(log) {}
    void mouse(Mouse call, int x, int y, bool right) override {
        // Indexed by the Mouse value, so this order must follow the order of that enum.
        const char* names[] = {"mousepressed", "mousereleased", "mouse_down_moved"};
        log_.push_back(std::string(names[static_cast<int>(call)]) + " " + std::to_string(x) + " " +
                       std::to_string(y) + (right ? " right" : ""));
    }
    // Only the direction is logged; the two doubles are ignored.
    void gesture_rotate(bool clockwise, double, double) override {
        log_.push_back(clockwise ? "clockwise" : "anticlockwise");
    }
    void gesture_pinch(bool out, double, double) override { log_.push_back(out ? "out" : "in"); }
    // The position is truncated to whole numbers, so 30.0 logs as 30.
    void gesture_fingers(int count, double x, double y) override {
        log_.push_back("fingers " + std::to_string(count) + " " + std::to_string(static_cast<int>(x)) + " " +
                       std::to_string(static_cast<int>(y)));
    }

private:
    Log& log_;
};

// A rectangle target whose run is recorded instead of calling a script.
class RecordingTarget : public MouseTargetBaseType {
public:
    RecordingTarget(tw::InputRouter& router, Log& log, std::string name, double x1, double y1, double x2, double y2)
        : MouseTargetBaseType(&router, {}, {}, {}), log_(log), name_(std::move(name)), box_{x1, y1, x2, y2} {}
    // Edges count as inside, so (50, 50) lies in a box running from 0 to 50.
    bool contains(double x, double y) const override {
        return box_[0] <= x && x <= box_[2] && box_[1] <= y && y <= box_[3];
    }
    void run(bool down, bool moved, double, double) override {
        log_.push_back(name_ + flags(down, moved));
        if (on_run) {
            on_run();  // may destroy this target: nothing is touched afterwards
        }
    }
    MouseTargetShape get_shape() const override { return {}; }
    std::function<void()> on_run;

private:
    Log& log_;
    std::string name_;
    double box_[4];
};

// Logs each event and answers with a fixed consume flag. It removes itself from the router when
// destroyed, so a deleted one is not offered later events.
class RecordingClickable : public Clickable {
public:
    RecordingClickable(tw::InputRouter& router, Log& log, std::string name, bool consumes = false)
        : router_(router), log_(log), name_(std::move(name)), consumes_(consumes) {}
    ~RecordingClickable() override { router_.remove_clickable_target(this); }
    bool handle_mouse(int, int, bool down, bool moved) override {
        log_.push_back(name_ + flags(down, moved));
        // Read before the callback, because on_mouse may delete this object, and consumes_ could
        // not be read afterwards.
        bool consumes = consumes_;
        if (on_mouse) {
            on_mouse();  // may destroy this clickable
        }
        return consumes;
    }
    std::function<void()> on_mouse;

private:
    tw::InputRouter& router_;
    Log& log_;
    std::string name_;
    bool consumes_;
};

// Members are built in this order: the log, then the script that writes to it, then the router
// that calls the script.
class InputRouting : public testing::Test {
protected:
    Log log;
    RecordingScript script{log};
    tw::InputRouter router{&script};
};

// Two overlapping targets over the left half, a clickable that takes presses at the back.
TEST_F(InputRouting, EventsGoToTargetsThenClickablesThenTheScript) {
    RecordingTarget lower(router, log, "lower", 0, 0, 100, 100);
    RecordingTarget upper(router, log, "upper", 0, 0, 50, 50);
    router.add_mouse_target(&lower);
    // Added last, so offered first: at (10, 10), inside both boxes, only upper runs.
    router.add_mouse_target(&upper);  // in front
    RecordingClickable first(router, log, "first");
    RecordingClickable second(router, log, "second", true);
    // second consumes. first, added after it, is offered ahead of it.
    router.add_clickable_target(&second, true);
    router.add_clickable_target(&first, true);  // in front

    struct Case {
        std::function<void()> send;
        Log expected;
    };
    // A release at (60, 60) is outside upper, so lower runs with no flags. At (200, 10) both
    // targets miss: first passes the event on and second consumes it, so the script hears nothing.
    const Case cases[] = {
        {[&] { router.mouse_pressed(10, 10, 1); }, {"upper down"}},
        {[&] { router.mouse_released(60, 60, 1); }, {"lower"}},
        {[&] { router.mouse_moved(60, 60); }, {"lower moved"}},  // swallowed even though lower ignores motion
        {[&] { router.mouse_down_moved(200, 10, 3); }, {"first down moved", "second down moved"}},
        {[&] { router.mouse_moved(200, 10); }, {"first moved", "second moved"}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.send();
        EXPECT_EQ(log, c.expected);
    }

    // With the consuming clickable gone, presses, releases and drags fall through to the script.
    router.remove_clickable_target(&second);
    struct ScriptCase {
        std::function<void()> send;
        const char* call;
    };
    const ScriptCase script_cases[] = {
        {[&] { router.mouse_pressed(200, 7, 1); }, "mousepressed 200 7"},
        {[&] { router.mouse_released(200, 7, 3); }, "mousereleased 200 7 right"},
        {[&] { router.mouse_down_moved(200, 7, 1); }, "mouse_down_moved 200 7"},
    };
    for (const ScriptCase& c : script_cases) {
        log.clear();
        c.send();
        // The wildcard matches first's own line, logged before the script call; button 3 is
        // reported as right.
        EXPECT_THAT(log, ElementsAre(testing::_, c.call));
    }
    log.clear();
    router.mouse_moved(200, 7);  // plain motion never reaches the script
    EXPECT_THAT(log, ElementsAre("first moved"));
}

TEST_F(InputRouting, RegistriesHoldEachReceiverInAWayThatDoesNotChangeBehaviour) {
    RecordingTarget target(router, log, "target", 0, 0, 10, 10);
    router.add_mouse_target(&target);
    // Adding the same target a second time does not make it run twice.
    router.add_mouse_target(&target);
    EXPECT_TRUE(router.run_mouse_target(5, 5, true, false));
    EXPECT_THAT(log, ElementsAre("target down"));  // run once per event
    router.remove_mouse_target(&target);           // every copy
    EXPECT_FALSE(router.run_mouse_target(5, 5, true, false));
    EXPECT_EQ(router.mouse_target_count(), 0u);

    RecordingClickable list_a(router, log, "a"), list_b(router, log, "b"), maze(router, log, "maze");
    router.add_clickable_target(&maze, false);
    router.add_clickable_target(&list_a, true);
    router.add_clickable_target(&list_b, true);
    // Re-adding list_a with true moves it ahead of list_b. maze, added with false, is offered
    // after both, and adding it again changes nothing.
    router.add_clickable_target(&list_a, true);  // moves to the front
    router.add_clickable_target(&maze, false);   // already there
    log.clear();
    router.mouse_moved(0, 0);
    EXPECT_THAT(log, ElementsAre("a moved", "b moved", "maze moved"));
}

TEST_F(InputRouting, NullRegistryArgumentsWriteALogLineAndChangeNothing) {
    // The router reports null arguments on standard output.
    testing::internal::CaptureStdout();
    router.add_mouse_target(nullptr);
    router.remove_mouse_target(nullptr);
    router.add_clickable_target(nullptr, true);
    router.remove_clickable_target(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add_mouse_target with NULL target?\n"
              "remove_mouse_target with NULL target?\n"
              "add_clickable_target with NULL target?\n"
              "remove_clickable_target with NULL target?\n");
    EXPECT_EQ(router.mouse_target_count() + router.clickable_count(), 0u);
}

// Receivers destroy themselves and each other from inside their callbacks (run under the sanitizers).
TEST_F(InputRouting, ReceiversThatChangeTheRegistryDuringDispatchAreNeverTouchedOnceGone) {
    // Each add puts a clickable in front, so the offering order is first, second, third.
    auto first = std::make_unique<RecordingClickable>(router, log, "first");
    auto second = std::make_unique<RecordingClickable>(router, log, "second");
    auto third = std::make_unique<RecordingClickable>(router, log, "third");
    std::unique_ptr<RecordingClickable> late;
    router.add_clickable_target(third.get(), true);
    router.add_clickable_target(second.get(), true);
    router.add_clickable_target(first.get(), true);
    // first does not consume, so after its callback the event goes on. second, already deleted, is
    // skipped. late, added mid-dispatch, waits for the next event. third and the script still get
    // this one.
    first->on_mouse = [&] {
        second.reset();  // another one, not yet offered the event
        late = std::make_unique<RecordingClickable>(router, log, "late");
        router.add_clickable_target(late.get(), true);  // joins for the next event
        first.reset();                                  // itself
    };
    router.mouse_pressed(1, 1, 1);
    EXPECT_THAT(log, ElementsAre("first down", "third down", "mousepressed 1 1"));
    log.clear();
    router.mouse_pressed(1, 1, 1);
    // first is gone, so late, the last one added, now leads.
    EXPECT_THAT(log, ElementsAre("late down", "third down", "mousepressed 1 1"));

    auto target = std::make_unique<RecordingTarget>(router, log, "target", 0, 0, 10, 10);
    router.add_mouse_target(target.get());
    // The target deletes itself while running. The press is still swallowed, so neither the
    // clickables nor the script log it, and the router holds no target afterwards.
    target->on_run = [&] { target.reset(); };
    log.clear();
    router.mouse_pressed(1, 1, 1);
    EXPECT_THAT(log, ElementsAre("target down"));
    EXPECT_EQ(router.mouse_target_count(), 0u);
    log.clear();
    router.mouse_pressed(1, 1, 1);
    EXPECT_THAT(log, ElementsAre("late down", "third down", "mousepressed 1 1"));
}

TEST_F(InputRouting, GestureStepsKeepTheirRemainderAndFingersAreReportedOnChange) {
    // The arguments are finger count, rotation delta, pinch delta and position. A delta of 0.5
    // makes two clockwise steps and leaves 0.5 minus two steps in the accumulator. The finger
    // count is new, so it is reported too.
    router.multi_gesture(2, 0.5, 0.0, 30, 40);
    EXPECT_THAT(log, ElementsAre("clockwise", "clockwise", "fingers 2 30 40"));
    EXPECT_NEAR(router.gestures().rotation_accumulator, 0.5 - 2 * tw::InputRouter::rotation_step, 1e-12);
    log.clear();
    // The opposite turn of 0.3 comes off the remainder without a step, leaving 0.2 minus two
    // steps.
    router.multi_gesture(2, -0.3, 0.0, 30, 40);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_NEAR(router.gestures().rotation_accumulator, 0.2 - 2 * tw::InputRouter::rotation_step, 1e-12);

    // Only the position changes, not the count of two fingers, so no fingers line is logged.
    router.multi_gesture(2, 0.0, -0.05, 0, 0);
    EXPECT_THAT(log, ElementsAre("in", "in"));
    log.clear();
    // 0.3 s is past the quarter second, so gesture_active ends as well.
    router.gesture_timeout(0.3);  // the gesture ends, the remainders go
    EXPECT_FALSE(router.gestures().gesture_active);
    EXPECT_EQ(router.gestures().rotation_accumulator, 0.0);
    EXPECT_EQ(router.gestures().pinch_accumulator, 0.0);
    router.multi_gesture(2, 0.0, 0.03, 0, 0);  // same fingers after a pause: not reported again
    EXPECT_THAT(log, ElementsAre("out"));
    log.clear();
    router.multi_gesture(3, 0.0, 0.0, 5, 6);
    EXPECT_THAT(log, ElementsAre("fingers 3 5 6"));
}

TEST_F(InputRouting, BrokenOrHugeDeltasEndInBoundedSteps) {
    // Infinite and NaN deltas give no steps; only the new finger count is logged.
    router.multi_gesture(2, std::numeric_limits<double>::infinity(), std::nan(""), 0, 0);
    EXPECT_THAT(log, ElementsAre("fingers 2 0 0"));
    log.clear();
    // Each direction stops at max_steps_per_event steps for this event, and each remainder is left
    // below a single step.
    router.multi_gesture(2, 1e300, -1e300, 0, 0);
    EXPECT_EQ(log.size(), 2u * tw::InputRouter::max_steps_per_event);
    EXPECT_LT(std::abs(router.gestures().rotation_accumulator), tw::InputRouter::rotation_step);
    EXPECT_LT(std::abs(router.gestures().pinch_accumulator), tw::InputRouter::pinch_step);
}

TEST_F(InputRouting, MouseEventsDuringAGestureAndItsQuarterSecondAfterAreDropped) {
    RecordingTarget target(router, log, "target", 0, 0, 10, 10);
    router.add_mouse_target(&target);
    RecordingClickable clickable(router, log, "clickable");
    router.add_clickable_target(&clickable, true);
    // The press at (5, 5) hits the target. The other four events are at (50, 50), outside it, so
    // they go to the clickable and then the script, except plain motion, which the script never
    // gets.
    auto send_all = [&] {
        router.mouse_pressed(5, 5, 1);
        router.mouse_pressed(50, 50, 1);
        router.mouse_released(50, 50, 1);
        router.mouse_down_moved(50, 50, 1);
        router.mouse_moved(50, 50);
    };
    router.multi_gesture(2, 0.0, 0.0, 0, 0);
    log.clear();
    send_all();
    router.gesture_timeout(0.125);
    // Timeouts add up: 0.125 + 0.125 = 0.25 s still counts as gesturing.
    router.gesture_timeout(0.125);  // exactly 0.25 s: still gesturing
    send_all();
    EXPECT_THAT(log, IsEmpty());
    // The extra millisecond passes 0.25 s and ends the gesture, so the next events get through.
    router.gesture_timeout(0.001);
    send_all();
    // The end of the gesture leaves last_finger_count at 2.
    EXPECT_EQ(log.size(), 8u);  // target; clickable + script three times; clickable
    EXPECT_EQ(router.gestures().last_finger_count, 2);
}

}  // namespace
