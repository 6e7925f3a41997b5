// MisuseMessagesTest.cpp: every misuse of a bound name is a Lua error in the calling script, with
// the exact text scripts and players read.
#include "LuaFixture.h"

namespace binding_test {
namespace {

struct Misuse {
    const char* script;
    const char* message;
};

class MisuseMessages : public LuaFixture, public ::testing::WithParamInterface<Misuse> {
protected:
    MisuseMessages() {
        register_test_api(L);
        ok("c = api.Counter()");
    }
};

TEST_P(MisuseMessages, RaisesTheExactText) { EXPECT_EQ(run(GetParam().script), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Binding, MisuseMessages,
    ::testing::Values(
        // wrong class: the registered name of what was passed, or its Lua type
        Misuse{"api.shape_name(5)", "test:1: bad argument #1 to 'shape_name' (Shape expected, got number)"},
        Misuse{"api.shape_name(c)", "test:1: bad argument #1 to 'shape_name' (Shape expected, got Counter)"},
        Misuse{"api.maybe_shape_name({})", "test:1: bad argument #1 to 'maybe_shape_name' (Shape expected, got table)"},
        Misuse{"c.add(5, 1, 2)", "test:1: bad argument #1 to 'add' (Counter expected, got number)"},
        Misuse{"c.add()", "test:1: bad argument #1 to 'add' (Counter expected, got no value)"},
        Misuse{"local add = c.add; add(api.Square(), 1, 2)",
               "test:1: bad argument #1 to 'add' (Counter expected, got Square)"},
        // a required object given as nil
        Misuse{"api.shape_name(nil)", "test:1: bad argument #1 to 'shape_name' (nil passed to reference)"},
        Misuse{"c.bump(nil)", "test:1: bad argument #1 to 'bump' (nil passed to reference)"},
        // numbers: Lua's own argument errors
        Misuse{"c:add('x', 2)", "test:1: bad argument #1 to 'add' (number expected, got string)"},
        Misuse{"c:add(1)", "test:1: bad argument #2 to 'add' (number expected, got no value)"},
        Misuse{"api.add(1, nil)", "test:1: bad argument #2 to 'add' (number expected, got nil)"},
        Misuse{"c.value = 'many'", "test:1: bad argument #3 to '__newindex' (number expected, got string)"},
        // assignments
        Misuse{"c.colour = 1", "test:1: no member named 'colour'"},
        Misuse{"c[1] = 1", "test:1: no member named '1'"},
        Misuse{"c.id = 1", "test:1: member 'id' is read-only"},
        Misuse{"c.value_copy = 1", "test:1: member 'value_copy' is read-only"},
        Misuse{"c.bump = print", "test:1: member 'bump' is read-only"},
        Misuse{"c.LIMIT = 1", "test:1: member 'LIMIT' is read-only"},
        Misuse{"api.SDL_GetTicks = print", "test:1: no writable variable 'SDL_GetTicks'"},
        Misuse{"api.Counter.reset = print", "test:1: no writable variable 'reset'"},
        // classes scripts cannot make, and exceptions from the engine
        Misuse{"api.Shape()", "test:1: class 'Shape' has no constructor"},
        Misuse{"api.fail('disk full')", "test:1: disk full"},
        Misuse{"api.Named('')", "test:1: empty name"},
        Misuse{"api.Named('a'):rename('')", "test:1: empty name"},
        Misuse{"api.Named()", "test:1: bad argument #1 to 'Named' (string expected, got no value)"},
        // cells outside an area, damaged encoded text
        Misuse{"api.cell_in_grid(3, 1)",
               "test:1: bad argument #1 to 'cell_in_grid' (cell (3, 1) is outside the grid of 3 lines and 4 columns)"},
        Misuse{"api.decode_counter('x')", "test:1: bad argument #1 to 'decode_counter' (damaged Counter text: unknown text)"}));

}  // namespace
}  // namespace binding_test
