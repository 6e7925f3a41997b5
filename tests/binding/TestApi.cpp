// TestApi.cpp: the registration that the binding tests run scripts against, written the way the
// engine's registrations are.
#include "LuaFixture.h"

#include <string_view>

namespace binding_test {

namespace {

// Returns two values of different types so that scripts can check multiple results.
int two_results(lua_State* L) {
    lua_pushinteger(L, 1);
    lua_pushstring(L, "two");
    return 2;
}

// cell_in_grid(line, column): on a grid of 3 lines and 4 columns.
int cell_in_grid(lua_State* L) {
    const int line = bind::check_integer(L, 1);
    const int column = bind::check_integer(L, 2);
    // The message is blamed on argument 1 and given the grid's size, 3 by 4, and its name.
    if (line < 0 || line >= 3 || column < 0 || column >= 4) bind::errors::cell_outside(L, 1, line, column, 3, 4, "grid");
    return 0;
}

// decode_counter(text): only "counter" is an encoded counter.
int decode_counter(lua_State* L) {
    // The string_view compares the text's contents. Any text other than "counter" is reported as
    // damaged, against argument 1.
    if (std::string_view(luaL_checkstring(L, 1)) != "counter") bind::errors::damaged_text(L, 1, "Counter", "unknown text");
    return 0;
}

// box:inner(): the counter inside the box, a child handle that keeps the box alive.
int inner_counter(lua_State* L) {
    Box& box = bind::check<Box>(L, 1);
    // The pushed handle points into the Box rather than owning the Counter, so the Box must
    // outlive it.
    bind::push_ref(L, &box.inner);
    // Ties the handle on top of the stack (-1) to the box at argument 1.
    bind::keep_alive(L, -1, 1);
    return 1;
}

}  // namespace

void register_test_api(lua_State* L) {
    // The unary + turns each captureless lambda into a plain function pointer. Each begin_class or
    // derive_class is closed by its own end_class. derive_class<Square, Shape> lets a Square be
    // passed where a Shape is taken.
    bind::Namespace::global(L, "api")
        .function("add", +[](double a, double b) { return a + b; })
        .function("two_results", &two_results)
        .function("cell_in_grid", &cell_in_grid)
        .function("decode_counter", &decode_counter)
        .function("shape_name", +[](const Shape& s) { return s.name(); })
        .function("maybe_shape_name", +[](const Shape* s) { return s ? s->name() : std::string("none"); })
        .function("bump", +[](Counter& c) { c.bump(); })
        .function("counter_value", +[](const Counter& c) { return c.value; })
        .function("fail", +[](const std::string& text) -> int { throw std::runtime_error(text); })
        .begin_class<Counter>("Counter")
            .constructor<>()
            .function("add", &Counter::add)
            .function("bump", &Counter::bump)
            .property("value", &Counter::value)
            .property("checked_value", &Counter::get_value, &Counter::set_value)
            .property("value_copy", &Counter::get_value)
            .property("id", &Counter::id)
            .read_only("LIMIT", &Counter::LIMIT)
            .static_function("starting_at", +[](int start) { return Counter(start); })
        .end_class()
        .begin_class<Shape>("Shape")
            .function("name", &Shape::name)
            .property("sides", &Shape::sides)
        .end_class()
        .begin_class<Named>("Named")
            .constructor<const std::string&>()
            .function("rename", &Named::rename)
        .end_class()
        .begin_class<Box>("Box")
            .constructor<>()
            .function("inner", &inner_counter)
        .end_class()
        .derive_class<Square, Shape>("Square")
            .constructor<>()
            .property("side", &Square::side)
            .function("area", +[](const Square& s) { return s.side * s.side; })
        .end_class();
}

}  // namespace binding_test
