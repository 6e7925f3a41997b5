// MouseTarget.h: mouse targets, pure hit areas in drawable pixels (rectangles, triangles, circles)
// with a script callback. Registered with the input router, the first target whose shape contains the
// pointer runs its callback and swallows the event.
//
// A target leaves its router's registry when it is destroyed (scripts own targets through their
// userdata, so a registered target stays registered only while a script keeps it). The callback may
// destroy the target that runs it; run() touches nothing of the target after the call.
#pragma once

#include "app/host/ScriptCallback.h"

#include <array>
#include <string_view>

namespace tw {
class InputRouter;
}

// The shape's name and coordinates, as get_shape reports them to scripts.
struct MouseTargetShape {
    std::string_view name;
    std::array<double, 6> values{};
    int count = 0;
};

class MouseTargetBaseType {
public:
    virtual ~MouseTargetBaseType();
    MouseTargetBaseType(const MouseTargetBaseType&) = delete;
    MouseTargetBaseType& operator=(const MouseTargetBaseType&) = delete;

    // Presses and releases always reach the callback; motion only when the target cares about it.
    // Calls callback(user_value_1, x, y, down, moved, user_value_2); a script error is fatal.
    virtual void run(bool down, bool moved, double x, double y);
    virtual bool contains(double x, double y) const = 0;
    virtual void care_about_drag_button_down() { drag_button_down_ = true; }
    virtual void care_about_drag_button_up() { drag_button_up_ = true; }
    virtual MouseTargetShape get_shape() const = 0;

    tw::InputRouter* router() const { return router_; }

protected:
    // router: the registry the target leaves when destroyed; null for a target that is never registered.
    MouseTargetBaseType(tw::InputRouter* router, tw::ScriptValue callback, tw::ScriptValue user_value_1,
                        tw::ScriptValue user_value_2);

private:
    tw::ScriptValue callback_;
    tw::ScriptValue user_value_1_;
    tw::ScriptValue user_value_2_;
    bool drag_button_down_ = false;
    bool drag_button_up_ = false;
    tw::InputRouter* router_;
};

// Corners kept normalised (x1 <= x2, y1 <= y2); all four edges are inside.
class MouseTargetRectangle : public MouseTargetBaseType {
public:
    MouseTargetRectangle(tw::InputRouter* router, double x1, double y1, double x2, double y2,
                         tw::ScriptValue callback, tw::ScriptValue user_value_1, tw::ScriptValue user_value_2);
    void define(double x1, double y1, double x2, double y2);
    bool contains(double x, double y) const override;
    MouseTargetShape get_shape() const override;

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// Barycentric test: the edges P1-P2 and P1-P3 are inside, the edge P2-P3 is outside. A triangle that
// was never defined (all values zero) contains every point; one whose points are collinear, none.
class MouseTargetTriangle : public MouseTargetBaseType {
public:
    MouseTargetTriangle(tw::InputRouter* router, tw::ScriptValue callback, tw::ScriptValue user_value_1,
                        tw::ScriptValue user_value_2);
    void define(double x1, double y1, double x2, double y2, double x3, double y3);
    bool contains(double x, double y) const override;
    MouseTargetShape get_shape() const override;

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0, x3_ = 0, y3_ = 0;
    double a_x_ = 0, a_y_ = 0, b_x_ = 0, b_y_ = 0;  // a = P3 - P1, b = P2 - P1
    double aa_ = 0, ab_ = 0, bb_ = 0, inv_denom_ = 0;
};

// The circumference is inside.
class MouseTargetCircle : public MouseTargetBaseType {
public:
    MouseTargetCircle(tw::InputRouter* router, double cx, double cy, double r, tw::ScriptValue callback,
                      tw::ScriptValue user_value_1, tw::ScriptValue user_value_2);
    void define(double cx, double cy, double r);
    bool contains(double x, double y) const override;
    MouseTargetShape get_shape() const override;

private:
    double cx_ = 0, cy_ = 0, r_squared_ = 0, r_ = 0;
};
