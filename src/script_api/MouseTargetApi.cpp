// MouseTargetApi.cpp: registration of the mouse-target classes and of the application's mouse-target
// registry methods.
#include "script_api/MouseTargetApi.h"

#include "app/game/GameApplication.h"
#include "app/host/ScriptValueBinding.h"
#include "input/InputRouter.h"
#include "input/MouseTarget.h"

#include <lua.hpp>

#include <stdexcept>

namespace {

using tw::ScriptValue;

// A target leaves the registry of the application it was made with; without one it could never leave.
tw::InputRouter* router_of(GameApplication* app) {
    // A null application is refused before any target exists, so each target the three factories
    // below make holds its application's router.
    if (app == nullptr) {
        throw std::invalid_argument("a mouse target needs the application (zari.app), got nil");
    }
    // The address returned is that of the application's own router, the same one own_target later
    // compares against.
    return &app->input_router();
}

MouseTargetRectangle make_rectangle(GameApplication* app, double x1, double y1, double x2, double y2,
                                    ScriptValue callback, ScriptValue user_value_1, ScriptValue user_value_2) {
    // The router goes to the target at construction, binding it to one application's registry; the
    // callback and both user values are passed on with std::move.
    return MouseTargetRectangle(router_of(app), x1, y1, x2, y2, std::move(callback), std::move(user_value_1),
                                std::move(user_value_2));
}

MouseTargetTriangle make_triangle(GameApplication* app, ScriptValue callback, ScriptValue user_value_1,
                                  ScriptValue user_value_2) {
    // Unlike the rectangle and the circle, the triangle takes no coordinates at construction, only
    // the router, the callback and the user values.
    return MouseTargetTriangle(router_of(app), std::move(callback), std::move(user_value_1),
                               std::move(user_value_2));
}

MouseTargetCircle make_circle(GameApplication* app, double cx, double cy, double r, ScriptValue callback,
                              ScriptValue user_value_1, ScriptValue user_value_2) {
    return MouseTargetCircle(router_of(app), cx, cy, r, std::move(callback), std::move(user_value_1),
                             std::move(user_value_2));
}

// get_shape(): the shape's name and its coordinates.
int lua_get_shape(lua_State* L) {
    // The shape is read from the target once and everything pushed comes from that copy.
    const MouseTargetShape shape = bind::check<const MouseTargetBaseType>(L, 1).get_shape();
    // The name is pushed with its length, so it need not end in a zero byte.
    lua_pushlstring(L, shape.name.data(), shape.name.size());
    for (int i = 0; i < shape.count; ++i) {
        lua_pushnumber(L, shape.values[static_cast<std::size_t>(i)]);
    }
    // One name plus count numbers: a shape with count 3 gives the script 4 results.
    return 1 + shape.count;
}

// A target enters only the registry it leaves when it is destroyed.
MouseTargetBaseType* own_target(GameApplication& app, MouseTargetBaseType* target) {
    // A nil target passes through unchecked. A target whose router is not this application's is
    // refused, so it cannot sit in one registry while its destruction removes it from another.
    if (target != nullptr && target->router() != &app.input_router()) {
        throw std::invalid_argument("the mouse target was made for another application");
    }
    return target;
}

}  // namespace

void register_mouse_targets(bind::Namespace& ns) {
    // The base class comes before the three shapes derived from it, and GameApplication gains the
    // registry methods last.
    ns.begin_class<MouseTargetBaseType>("MouseTargetBaseType")
            .function("care_about_drag_button_down", &MouseTargetBaseType::care_about_drag_button_down)
            .function("care_about_drag_button_up",   &MouseTargetBaseType::care_about_drag_button_up)
            .function("get_shape",                   &lua_get_shape)
            .end_class()
        .derive_class<MouseTargetRectangle, MouseTargetBaseType>("MouseTargetRectangle")
            .factory(&make_rectangle)
            .function("define", &MouseTargetRectangle::define)
            .end_class()
        .derive_class<MouseTargetTriangle, MouseTargetBaseType>("MouseTargetTriangle")
            .factory(&make_triangle)
            .function("define", &MouseTargetTriangle::define)
            .end_class()
        .derive_class<MouseTargetCircle, MouseTargetBaseType>("MouseTargetCircle")
            .factory(&make_circle)
            .function("define", &MouseTargetCircle::define)
            .end_class()
        .begin_class<GameApplication>("GameApplication")
            .function("add_mouse_target", [](GameApplication& app, MouseTargetBaseType* target) {
                // Ownership is checked before the router adds the target.
                app.input_router().add_mouse_target(own_target(app, target));
            })
            .function("remove_mouse_target", [](GameApplication& app, MouseTargetBaseType* target) {
                // Removal takes the target as given, with no ownership check.
                app.input_router().remove_mouse_target(target);
            })
            .function("run_mouse_target", [](GameApplication& app, double x, double y, bool down, bool moved) {
                // The router's answer goes back to the script unchanged.
                return app.input_router().run_mouse_target(x, y, down, moved);
            })
            .end_class();
}
