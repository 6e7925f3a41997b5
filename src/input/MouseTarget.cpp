// MouseTarget.cpp: the event filter and callback call shared by all targets, and the three hit tests.
#include "input/MouseTarget.h"

#include "app/core/Diagnostics.h"
#include "input/InputRouter.h"

#include <limits>
#include <utility>

MouseTargetBaseType::MouseTargetBaseType(tw::InputRouter* router, tw::ScriptValue callback,
                                         tw::ScriptValue user_value_1, tw::ScriptValue user_value_2)
    : callback_(std::move(callback)),
      user_value_1_(std::move(user_value_1)),
      user_value_2_(std::move(user_value_2)),
      router_(router) {}

// A target built with a null router was never registered, so there is nothing to remove. Removal
// erases every copy, so a target added more than once leaves no pointer behind.
MouseTargetBaseType::~MouseTargetBaseType() {
    if (router_ != nullptr) {
        router_->remove_mouse_target(this);
    }
}

void MouseTargetBaseType::run(bool down, bool moved, double x, double y) {
    // Presses and releases (moved false) always pass. Motion with a button held needs
    // drag_button_down_, and plain motion needs drag_button_up_. Either way the router has already
    // counted the event as taken.
    if (moved && !(down ? drag_button_down_ : drag_button_up_)) {
        return;
    }
    // The callback may destroy this target: only the local result is read afterwards.
    tw::ScriptCallResult result = tw::call_script(callback_, {&user_value_1_, x, y, down, moved, &user_value_2_});
    if (!result.ok) {
        // The script's error text goes into the message; the router never sees a failure as a
        // return value.
        fatal_error("MouseTargetBaseType::run failed with %s", result.error.c_str());
    }
}

// ---- rectangle ----

MouseTargetRectangle::MouseTargetRectangle(tw::InputRouter* router, double x1, double y1, double x2, double y2,
                                           tw::ScriptValue callback, tw::ScriptValue user_value_1,
                                           tw::ScriptValue user_value_2)
    : MouseTargetBaseType(router, std::move(callback), std::move(user_value_1), std::move(user_value_2)) {
    // Going through define makes the constructor normalise corners the same way later
    // redefinitions do.
    define(x1, y1, x2, y2);
}

void MouseTargetRectangle::define(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // Example: define(10, 5, 2, 8) stores x1 2, x2 10, y1 5, y2 8, so contains needs only two
    // ordered comparisons per axis.
    if (x1_ > x2_) {
        std::swap(x1_, x2_);
    }
    if (y1_ > y2_) {
        std::swap(y1_, y2_);
    }
}

bool MouseTargetRectangle::contains(double x, double y) const {
    return x1_ <= x && x <= x2_ && y1_ <= y && y <= y2_;
}

// The corners are reported in normalised order, not in the order they were given.
MouseTargetShape MouseTargetRectangle::get_shape() const { return {"Rectangle", {x1_, y1_, x2_, y2_}, 4}; }

// ---- triangle ----

MouseTargetTriangle::MouseTargetTriangle(tw::InputRouter* router, tw::ScriptValue callback,
                                         tw::ScriptValue user_value_1, tw::ScriptValue user_value_2)
    : MouseTargetBaseType(router, std::move(callback), std::move(user_value_1), std::move(user_value_2)) {}

void MouseTargetTriangle::define(double x1, double y1, double x2, double y2, double x3, double y3) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    x3_ = x3;
    y3_ = y3;
    // Example: P1 (0,0), P2 (4,0), P3 (0,4) gives a (0,4), b (4,0), aa 16, bb 16, ab 0 and a
    // denominator of 256.
    a_x_ = x3 - x1;
    a_y_ = y3 - y1;
    b_x_ = x2 - x1;
    b_y_ = y2 - y1;
    aa_ = a_x_ * a_x_ + a_y_ * a_y_;
    ab_ = a_x_ * b_x_ + a_y_ * b_y_;
    bb_ = b_x_ * b_x_ + b_y_ * b_y_;
    const double denominator = aa_ * bb_ - ab_ * ab_;
    // Collinear points have no inside: NaN fails every comparison of the test.
    inv_denom_ = denominator != 0 ? 1 / denominator : std::numeric_limits<double>::quiet_NaN();
}

bool MouseTargetTriangle::contains(double x, double y) const {
    const double rel_x = x - x1_;
    const double rel_y = y - y1_;
    const double a_rel = a_x_ * rel_x + a_y_ * rel_y;
    const double b_rel = b_x_ * rel_x + b_y_ * rel_y;
    // u weights a (toward P3) and v weights b (toward P2). For the example triangle and the point
    // (1,1): a_rel 4, b_rel 4, u = 64/256 = 0.25, v = 0.25, sum 0.5 < 1, so the point is inside.
    const double u = (bb_ * a_rel - ab_ * b_rel) * inv_denom_;
    const double v = (aa_ * b_rel - ab_ * a_rel) * inv_denom_;
    // The strict u + v < 1 excludes points on P2-P3. In the example, (2,2) gives u = v = 0.5, sum
    // exactly 1, so it is outside.
    return u >= 0 && v >= 0 && u + v < 1;
}

MouseTargetShape MouseTargetTriangle::get_shape() const {
    return {"Triangle", {x1_, y1_, x2_, y2_, x3_, y3_}, 6};
}

// ---- circle ----

MouseTargetCircle::MouseTargetCircle(tw::InputRouter* router, double cx, double cy, double r,
                                     tw::ScriptValue callback, tw::ScriptValue user_value_1,
                                     tw::ScriptValue user_value_2)
    : MouseTargetBaseType(router, std::move(callback), std::move(user_value_1), std::move(user_value_2)) {
    define(cx, cy, r);
}

void MouseTargetCircle::define(double cx, double cy, double r) {
    cx_ = cx;
    cy_ = cy;
    // contains compares squared distances, so it needs no square root; r_ is kept only for
    // get_shape. A negative r gives the same hit area as -r, while get_shape reports it as given.
    r_squared_ = r * r;
    r_ = r;
}

bool MouseTargetCircle::contains(double x, double y) const {
    const double dx = x - cx_;
    const double dy = y - cy_;
    // Example: centre (0,0) and r 5: the point (3,4) gives 25 <= 25, so it is inside.
    return dx * dx + dy * dy <= r_squared_;
}

MouseTargetShape MouseTargetCircle::get_shape() const { return {"Circle", {cx_, cy_, r_}, 3}; }
