// ScriptCallbackTest.cpp: holding and calling script values from engine code: arguments, truth of the
// result, errors, values made in coroutines, values that outlive their owner or their state.
#include "app/host/ScriptCallback.h"
#include "app/host/ScriptValueBinding.h"
#include "binding/RunChunk.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>

namespace {

using tw::call_script;
using tw::ScriptValue;

// An engine object owned by its userdata that calls its own callback, as mouse targets do.
class Owner {
public:
    // Both values are moved in and held for as long as the object lives, so fire can still run
    // after the script has dropped its own global reference to the owner.
    Owner(ScriptValue callback, ScriptValue value) : callback_(std::move(callback)), value_(std::move(value)) {}
    // Counts destructions so the collection test can check that the destructor ran exactly once
    // while fire was still executing.
    ~Owner() { ++destroyed; }
    bool fire() {
        // Four kinds of argument: a held script value by pointer, a number, a boolean and a string
        // view with an embedded zero, which must arrive as a three-byte string (the script
        // measures #text as 3).
        tw::ScriptCallResult result = call_script(callback_, {&value_, 1.5, true, std::string_view("a\0b", 3)});
        return result.ok && result.truthy;  // only the local result: this object may be gone
    }
    static inline int destroyed = 0;

private:
    ScriptValue callback_;
    ScriptValue value_;
};

// Filled by api.keep. TearDown empties it before lua_close so that no value from one test reaches
// the next test's fresh state.
std::optional<ScriptValue> kept;  // a value the engine holds on to between calls

class ScriptCallback : public testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Each bound function takes a ScriptValue, so any script value can be passed, including
        // nil or a missing argument.
        bind::Namespace::global(L, "api")
            .function("keep", [](ScriptValue value) { kept = std::move(value); })
            .function("echo", [](ScriptValue value) { return value; })
            .function("kinds", [](ScriptValue value) {
                // A missing argument gives "nil" just like an explicit nil, and a function gives
                // "function". Any other value, false included, gives an empty string.
                return std::string(value.is_nil() ? "nil" : "") + (value.is_function() ? "function" : "");
            })
            .begin_class<Owner>("Owner")
            .constructor<ScriptValue, ScriptValue>()
            .function("fire", &Owner::fire)
            .end_class();
    }
    void TearDown() override {
        kept.reset();
        // A test that closes the state itself sets L to null, so the state is not closed twice.
        if (L != nullptr) {
            lua_close(L);
        }
    }
    // run_chunk gives an empty string on success and the interpreter's message otherwise. ASSERT
    // ends the test and shows the failing chunk.
    void run(const char* chunk) { ASSERT_EQ(test_support::run_chunk(L, chunk), "") << chunk; }
    ScriptValue global(const char* name) {
        lua_getglobal(L, name);
        // The global is wrapped and then popped, so each helper leaves the stack as it found it.
        // The tests check that lua_gettop is 0 at their end.
        ScriptValue value = tw::script_value_at(L, -1);
        lua_pop(L, 1);
        return value;
    }
    std::string global_text(const char* name) {
        lua_getglobal(L, name);
        // luaL_tolstring pushes the converted text above the global, so two slots are popped. The
        // std::string has copied the text before the pop.
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
    lua_State* L = nullptr;
};

TEST_F(ScriptCallback, ArgumentsArriveInOrderAndTheResultIsTestedForTruth) {
    run(R"(
        function record(...)
            local parts = {}
            for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
            seen = table.concat(parts, ",")
            return select('#', ...)
        end
        function answer(v) return v end
        payload = {}
    )");
    ScriptValue payload = global("payload");
    ScriptValue record = global("record");
    EXPECT_TRUE(record.is_function());
    tw::ScriptCallResult result =
        call_script(record, {2.5, false, std::string_view("x\0y", 3), static_cast<const ScriptValue*>(nullptr)});
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.truthy);  // 4
    run("seen = seen:gsub('%z', '0')");
    EXPECT_EQ(global_text("seen"), "2.5,false,x0y,nil");

    run("function same(v) return v == payload end");
    // Passing a pointer to a held value gives the script the very same table, so the equality test
    // holds.
    EXPECT_TRUE(call_script(global("same"), {&payload}).truthy);

    struct Case {
        const char* value;
        bool truthy;
    };
    // Only nil and false are false in Lua. 0, the empty string and an empty table all count as
    // true, and truthy follows that rule.
    for (const Case& c : {Case{"nil", false}, Case{"false", false}, Case{"0", true}, Case{"''", true},
                          Case{"true", true}, Case{"{}", true}}) {
        run((std::string("result_value = ") + c.value).c_str());
        ScriptValue value = global("result_value");
        EXPECT_EQ(call_script(global("answer"), {&value}).truthy, c.truthy) << c.value;
    }
    // Every call_script and helper call must have removed whatever it pushed.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptCallback, ErrorsAndNonFunctionsReportTheInterpretersMessage) {
    run(R"(
        function fails() error("boom") end
        function fails_with_table() error({}) end
        number = 42
    )");
    tw::ScriptCallResult failed = call_script(global("fails"), {});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.rfind("test:2: boom", 0), 0u) << failed.error;
    EXPECT_NE(failed.error.find("stack traceback"), std::string::npos);

    // An error object that is not a string still gives ok false.
    EXPECT_FALSE(call_script(global("fails_with_table"), {}).ok);

    struct Case {
        ScriptValue value;
        const char* message;
    };
    for (const Case& c : {Case{global("number"), "attempt to call a number value"},
                          Case{global("missing"), "attempt to call a nil value"},
                          Case{ScriptValue(), "attempt to call a nil value"}}) {
        tw::ScriptCallResult result = call_script(c.value, {});
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptCallback, BoundFunctionsTakeAndReturnAnyValue) {
    run(R"(
        t = {}
        same = api.echo(t) == t
        kinds = api.kinds(nil) .. "/" .. api.kinds() .. "/" .. api.kinds(print) .. "/" .. api.kinds(false)
    )");
    EXPECT_EQ(global_text("same"), "true");
    // api.kinds() with no argument reads as nil, and false gives an empty string, so the last part
    // is empty.
    EXPECT_EQ(global_text("kinds"), "nil/nil/function/");
}

TEST_F(ScriptCallback, AValueMadeInACoroutineIsCalledAfterTheCoroutineEnded) {
    run(R"(
        local co = coroutine.create(function()
            local upvalue = "from the coroutine"
            api.keep(function(suffix) result = upvalue .. suffix return true end)
        end)
        assert(coroutine.resume(co))
        co = nil
        collectgarbage()
    )");
    // The coroutine has ended and been collected. The kept function must still be callable and
    // still see its upvalue.
    ASSERT_TRUE(kept.has_value());
    tw::ScriptCallResult result = call_script(*kept, {std::string_view("!")});
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(global_text("result"), "from the coroutine!");
}

TEST_F(ScriptCallback, AnOwnerCollectedDuringItsOwnCallbackIsNotTouchedAgain) {
    Owner::destroyed = 0;
    run(R"(
        owner = api.Owner(function(value, number, flag, text)
            args = tostring(value.tag) .. " " .. number .. " " .. tostring(flag) .. " " .. #text
            owner = nil
            collectgarbage()
            collectgarbage()
            return "truthy"
        end, {tag = "payload"})
    )");
    // Called from the engine, as the input router does: no stack slot keeps the owner alive.
    lua_getglobal(L, "owner");
    // The raw pointer is taken and the stack slot popped, so only the global keeps the userdata
    // alive, and the callback clears that global.
    Owner* owner = &bind::check<Owner>(L, -1);
    lua_pop(L, 1);
    // fire returns true because the string "truthy" counts as true, even though the object was
    // destroyed during the call.
    EXPECT_TRUE(owner->fire());
    EXPECT_EQ(Owner::destroyed, 1);
    EXPECT_EQ(global_text("args"), "payload 1.5 true 3");
}

TEST_F(ScriptCallback, AValueThatOutlivesItsStateReadsAsNilAndCannotBeCalled) {
    run("function f() return true end");
    ScriptValue f = global("f");
    // The copy refers to the same function, so both values must react to the state being closed.
    ScriptValue copy = f;
    EXPECT_TRUE(call_script(copy, {}).truthy);
    // Closes the state while f and copy still exist. L is set to null so that TearDown does not
    // close it again.
    lua_close(L);
    L = nullptr;
    EXPECT_TRUE(f.is_nil());
    EXPECT_FALSE(copy.is_function());
    EXPECT_FALSE(call_script(f, {}).ok);
}

TEST_F(ScriptCallback, AValueOfAnotherStateIsRefused) {
    lua_State* other = luaL_newstate();
    lua_newtable(other);
    // A table from a second state. Passing it as an argument fails with a message naming its
    // position, and pushing it throws.
    ScriptValue foreign = tw::script_value_at(other, -1);
    run("function f(v) return true end");
    tw::ScriptCallResult result = call_script(global("f"), {&foreign});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "argument 1 is a value of another Lua state");
    EXPECT_THROW(tw::push_script_value(L, foreign), std::invalid_argument);
    EXPECT_EQ(lua_gettop(L), 0);
    // The foreign value is emptied before its own state is closed.
    foreign = ScriptValue();
    lua_close(other);
}

}  // namespace
