// ScriptTableTest.cpp: the reader of script tables: what each kind of read gives, raw reads that no
// metamethod redirects, lookups that honour __index and __len, and its misuse messages, pinned.
#include "LuaFixture.h"

namespace binding_test {
namespace {

// read_fields{size = n, layer = n or nil, name = s, pixels = {n, ...}}: size + layer + the pixels.
int read_fields(lua_State* L) {
    // argument(L, 1) raises "table expected" for a non-table argument or a missing one. Without an
    // access mode, reads are raw, so an __index metatable cannot supply 'size' (see the last check
    // of the metamethod test).
    const bind::ScriptTable t = bind::ScriptTable::argument(L, 1);
    // integer() accepts numeric strings and cuts toward zero. The 0 is used only when 'layer' is
    // nil. Example: size = '2', layer = 10.9, pixels = {'1'} gives 2 + 10 + 1 = 13; size = -2.5
    // gives -2.
    lua_Number sum = t.integer("size") + t.integer("layer", 0);
    // The string is discarded and read only so that a non-string 'name' raises its error. It stays
    // on the stack, and returning 1 hands Lua only the sum pushed last.
    t.push_string("name");
    // The pixels table stays pushed while it is read. Its entries are named 'pixels[i]' in errors,
    // with a userdata shown by its class name, such as Counter.
    const bind::ScriptTable pixels = t.push_table("pixels");
    for (lua_Integer i = 1; i <= pixels.length(); ++i) sum += pixels.number(i);
    lua_pushnumber(L, sum);
    return 1;
}

// read_grid{{n, ...}, ...}: the sum of every cell, rows and cells read raw by index.
int read_grid(lua_State* L) {
    const bind::ScriptTable grid = bind::ScriptTable::argument(L, 1);
    lua_Number sum = 0;
    for (lua_Integer i = 1; i <= grid.length(); ++i) {
        // Each row is pushed in turn. A row that is not a table is reported as entry '[i]', and a
        // bad cell as '[i][j]'.
        const bind::ScriptTable row = grid.push_table(i);
        for (lua_Integer j = 1; j <= row.length(); ++j) sum += row.number(j);
        // Pops the row that push_table left, so the stack does not grow by one value per row.
        lua_pop(L, 1);
    }
    lua_pushnumber(L, sum);
    return 1;
}

// read_samples(t): #t and t[1..#t] through metamethods; non-numeric entries count as 0.
int read_samples(lua_State* L) {
    // lookup mode takes the length from __len and entries through __index, unlike the raw reads
    // above.
    const bind::ScriptTable samples = bind::ScriptTable::argument(L, 1, bind::TableAccess::lookup);
    // The length is read once. The tests show a __len of -4 or NaN giving 0, 2.9 giving 2, and a
    // non-number raising "object length is not a number".
    const lua_Integer n = samples.length();
    lua_Number sum = 0;
    // Non-numeric entries give an empty optional; numeric strings still count. Example: {2, 'x',
    // '0.5', true} sums to 2 + 0 + 0.5 + 0 = 2.5.
    for (lua_Integer i = 1; i <= n; ++i) sum += samples.number_if_numeric(i).value_or(0);
    lua_pushinteger(L, n);
    lua_pushnumber(L, sum);
    return 2;
}

// read_options(x): options.angle if it is of type number, else -1; nothing read from a non-table.
int read_options(lua_State* L) {
    lua_Number angle = -1;
    // if_table gives nothing for nil or a string, so angle stays -1. number_if_number rejects the
    // string '45', which also gives -1.
    if (auto options = bind::ScriptTable::if_table(L, 1)) angle = options->number_if_number("angle").value_or(-1);
    lua_pushnumber(L, angle);
    return 1;
}

class ScriptTableReader : public LuaFixture {
protected:
    ScriptTableReader() {
        // Adds the 'api' namespace, whose Counter class the misuse cases put into a pixels list.
        register_test_api(L);
        bind::Namespace::global(L, "tables")
            .function("read_fields",  &read_fields)
            .function("read_grid",    &read_grid)
            .function("read_samples", &read_samples)
            .function("read_options", &read_options);
    }
};

TEST_F(ScriptTableReader, ReadsEachKindOfValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"tables.read_fields{size = 2, name = 'n', pixels = {1, 2}}", "5"},
        {"tables.read_fields{size = '2', layer = 10.9, name = 'n', pixels = {'1'}}", "13"},  // numeric strings count
        {"tables.read_fields{size = -2.5, name = '', pixels = {}}", "-2"},                      // toward zero
        {"tables.read_grid{{1, 2}, {}, {3}}", "6"},
        {"tables.read_options{angle = 45}", "45"},
        {"tables.read_options{angle = '45'}", "-1"},  // lenient: only Lua numbers
        {"tables.read_options(nil)", "-1"},
        {"tables.read_options('angle')", "-1"},
    };
    // eval gives the first result as text; the cases that need the sum take it with select(2,
    // ...).
    for (const auto& [expression, value] : cases) EXPECT_EQ(eval(expression), value) << expression;
}

TEST_F(ScriptTableReader, RawReadsIgnoreMetamethodsAndLookupsHonourThem) {
    ok("proxy = setmetatable({}, {__index = function(_, i) return i * 10 end, __len = function() return 3 end})");
    // __index supplies i * 10 for i = 1..3 with a __len of 3, so the sum is 10 + 20 + 30 = 60.
    EXPECT_EQ(eval("select(2, tables.read_samples(proxy))"), "60");
    // Without select, eval shows the first result, the count: a negative __len yields a count of
    // 0.
    EXPECT_EQ(eval("tables.read_samples(setmetatable({}, {__len = function() return -4 end}))"), "0");
    EXPECT_EQ(eval("tables.read_samples(setmetatable({}, {__len = function() return 0/0 end}))"), "0");
    EXPECT_EQ(eval("tables.read_samples(setmetatable({1, 1}, {__len = function() return 2.9 end}))"), "2");
    // 2^32 is not 0 (an int would say so): the first entry is read
    EXPECT_NE(run("tables.read_samples(setmetatable({}, {__len = function() return 2^32 end, "
                  "__index = function() error('entry read') end}))").find("entry read"),
              std::string::npos);
    EXPECT_EQ(eval("select(2, tables.read_samples{2, 'x', '0.5', true})"), "2.5");
    // raw: the grid's length and rows come from the table itself, whatever its metatable says
    EXPECT_EQ(eval("tables.read_grid(setmetatable({{1}}, {__len = function() return 5 end, __index = error}))"), "1");
    EXPECT_EQ(run("tables.read_fields(setmetatable({}, {__index = {size = 1}}))"),
              "test:1: bad argument #1 to 'read_fields' (field 'size': number expected, got nil)");
}

TEST_F(ScriptTableReader, LeavesOnlyWhatItPushes) {
    // Empties the stack, so the table pushed next is argument 1.
    lua_settop(L, 0);
    ok("t = {size = 1, name = 'n', pixels = {1}}");
    lua_getglobal(L, "t");
    const bind::ScriptTable t = bind::ScriptTable::argument(L, 1);
    EXPECT_EQ(t.integer("size"), 1);
    EXPECT_FALSE(t.number_if_number("name"));
    // integer and number_if_number leave nothing behind, so only the table remains.
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(t.push_string("name"), "n");
    EXPECT_EQ(t.push_table("pixels").number(1), 1);
    // push_string and push_table each leave one value: 1 + 2 = 3. The number read from pixels
    // leaves nothing.
    EXPECT_EQ(lua_gettop(L), 3);
}

struct Misuse {
    const char* script;
    const char* message;
};

class ScriptTableMisuse : public ScriptTableReader, public ::testing::WithParamInterface<Misuse> {};

// run returns the exact error text, with the chunk name "test" as its prefix.
TEST_P(ScriptTableMisuse, RaisesTheExactText) { EXPECT_EQ(run(GetParam().script), GetParam().message); }

// Named keys are reported as "field '...'", while purely indexed reads, as in read_grid, are
// reported as "entry '[i][j]'".
INSTANTIATE_TEST_SUITE_P(
    Binding, ScriptTableMisuse,
    ::testing::Values(
        Misuse{"tables.read_fields(5)", "test:1: bad argument #1 to 'read_fields' (table expected, got number)"},
        Misuse{"tables.read_fields()", "test:1: bad argument #1 to 'read_fields' (table expected, got no value)"},
        Misuse{"tables.read_fields{}", "test:1: bad argument #1 to 'read_fields' (field 'size': number expected, got nil)"},
        Misuse{"tables.read_fields{size = 'x'}",
               "test:1: bad argument #1 to 'read_fields' (field 'size': number expected, got string)"},
        Misuse{"tables.read_fields{size = 1, layer = true}",
               "test:1: bad argument #1 to 'read_fields' (field 'layer': number expected, got boolean)"},
        Misuse{"tables.read_fields{size = 1, name = 3}",
               "test:1: bad argument #1 to 'read_fields' (field 'name': string expected, got number)"},
        Misuse{"tables.read_fields{size = 1, name = 'n', pixels = 1}",
               "test:1: bad argument #1 to 'read_fields' (field 'pixels': table expected, got number)"},
        Misuse{"tables.read_fields{size = 1, name = 'n', pixels = {1, 'x'}}",
               "test:1: bad argument #1 to 'read_fields' (field 'pixels[2]': number expected, got string)"},
        Misuse{"tables.read_fields{size = 1, name = 'n', pixels = {api.Counter()}}",
               "test:1: bad argument #1 to 'read_fields' (field 'pixels[1]': number expected, got Counter)"},
        Misuse{"tables.read_grid{{1}, {2, false}}",
               "test:1: bad argument #1 to 'read_grid' (entry '[2][2]': number expected, got boolean)"},
        Misuse{"tables.read_grid{{1}, 'row'}", "test:1: bad argument #1 to 'read_grid' (entry '[2]': table expected, got string)"},
        Misuse{"tables.read_samples(setmetatable({}, {__len = function() return 'many' end}))",
               "test:1: object length is not a number"},
        Misuse{"tables.read_samples(setmetatable({}, {__len = function() return 1 end, __index = function() error('no samples') end}))",
               "test:1: no samples"}));

}  // namespace
}  // namespace binding_test
