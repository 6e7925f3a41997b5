// ConcurrencyApiTest.cpp: queues and threads as scripts use them, in states prepared by the tests.
#include "script_api/ConcurrencyApi.h"

#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaThread.h"
#include "concurrency/ScriptedHost.h"

#include <gtest/gtest.h>

#include <string>

using tw_test::ScriptedHost;

namespace {

TEST(ConcurrencyApi, SendCarriesTheLastArgumentOrNil) {
    ScriptedHost script;
    // send(1, 2) queues only 2, and send() queues a nil. read_timeout(0) consumes that nil, so
    // is_empty holds at the end.
    EXPECT_TRUE(script.holds(R"(
        local q = zari_cpp.LuaStateQueue("args")
        q:send(1, 2)
        q:send()
        return q:get_identifier() == "args" and q:read() == 2 and q:read_timeout(0) == nil
            and q:is_empty()
    )"));
}

TEST(ConcurrencyApi, QueueInsideAMessageArrivesAsNil) {
    ScriptedHost script;
    // Queues inside a message arrive as nil, at index 1 and at 'other', while plain fields such as
    // n come through.
    EXPECT_TRUE(script.holds(R"(
        local q = zari_cpp.LuaStateQueue("inner")
        q:send({q, n = 1, other = zari_cpp.LuaStateQueue("other")})
        local m = q:read()
        return m[1] == nil and m.other == nil and m.n == 1
    )"));
}

TEST(ConcurrencyApi, CyclicTableIsRefusedInTheSenderAndNothingIsQueued) {
    ScriptedHost script;
    // Calling q.send directly through pcall gives the bare message. The nested table makes the
    // cycle two levels deep.
    EXPECT_TRUE(script.holds(R"(
        local q = zari_cpp.LuaStateQueue("cycle")
        local t = {list = {}}
        t.list[1] = t
        local ok, message = pcall(q.send, q, t)
        return not ok and message == "cannot send a table that contains itself" and q:is_empty()
    )"));
    EXPECT_TRUE(script.holds(R"(
        local q = zari_cpp.LuaStateQueue("cycle")
        local t = {} t.me = t
        local ok, message = pcall(function() q:send(t) end)
        return not ok and message:match("^%[string .*%]:4: cannot send a table that contains itself$") ~= nil
    )"));
}

TEST(ConcurrencyApi, ReadTimeoutTakesTheLastArgumentAsItsLimit) {
    ScriptedHost script;
    // A string limit and no limit both return nil rather than waiting without end, which would
    // hang the test. The limit of 50 returns "x" because it is already queued.
    EXPECT_TRUE(script.holds(R"(
        local q = zari_cpp.LuaStateQueue("limits")
        local a, b, c = q:read_timeout(0), q:read_timeout("soon"), q:read_timeout()
        q:send("x")
        return a == nil and b == nil and c == nil and q:read_timeout(50) == "x"
    )"));
}

TEST(ConcurrencyApi, QueueReachesAnotherStateAsAShare) {
    ScriptedHost owner;
    // A LuaMain with no libraries loaded.
    LuaMain bare;  // no libraries and no zari_cpp: the class is registered on first use
    ASSERT_TRUE(owner.run("q = zari_cpp.LuaStateQueue('handed') q:send('hello')"));
    lua_getglobal(owner.get(), "q");
    lua_State* B = bare.get_lua_state();
    // Pushes onto B a share of the queue at the owner's index -1. The owner's own copy is popped
    // next.
    hand_over_queue(B, owner.get(), -1);
    lua_pop(owner.get(), 1);

    lua_getfield(B, -1, "read");
    // Moves the share below the read method, so that it becomes the self argument of the call.
    lua_insert(B, -2);
    ASSERT_EQ(lua_pcall(B, 1, 1, 0), LUA_OK) << lua_tostring(B, -1);
    EXPECT_STREQ(lua_tostring(B, -1), "hello");
    lua_pop(B, 1);
    lua_gc(B, LUA_GCCOLLECT, 0);  // that share is collected; the queue lives on in the owner
    EXPECT_TRUE(owner.holds("q:send('still here') return q:read() == 'still here'"));

    // Handing over nil gives nil in the other state.
    lua_pushnil(owner.get());
    hand_over_queue(B, owner.get(), -1);
    EXPECT_TRUE(lua_isnil(B, -1));
}

// A queue handed to another state lives as long as either state holds it: the state that made it can
// drop and collect it while the other still sends, reads, or waits in a read on another thread.
TEST(ConcurrencyApi, AHandedQueueOutlivesTheStateThatMadeIt) {
    struct Case {
        const char* name;
        const char* creator_after_hand_over;  // in the state that made `q`, while the worker may be waiting
        const char* worker;                   // zari.work in the other state, run by a thread; Q is its share
        int result;
    };
    const Case cases[] = {
        {"used after the creator collected it", "",
         "function zari.work() Q:send('kept') return Q:read() == 'kept' and Q:is_empty() and 1 or 0 end", 1},
        {"a reader waiting until its limit", "",
         "function zari.work() return Q:read_timeout(200) == nil and 1 or 0 end", 1},
        {"a reader woken by the creator's last message", "q:send(5)",
         "function zari.work() return Q:read() end", 5},
    };
    for (const Case& c : cases) {
        ScriptedHost creator;
        ScriptedHost worker;
        // zari.keep stores the handed share in the worker's global Q, so zari.work can still reach
        // it after the call returns.
        ASSERT_TRUE(worker.run(std::string("function zari.keep(q) Q = q end\n") + c.worker)) << c.name;
        ASSERT_TRUE(creator.run("q = zari_cpp.LuaStateQueue('handed over')")) << c.name;
        lua_getglobal(creator.get(), "q");
        hand_over_queue(worker.get(), creator.get(), -1);
        lua_pop(creator.get(), 1);
        // Consumes the one share pushed onto the worker's stack. A result of 0 means the function
        // ran.
        ASSERT_EQ(worker.host()->run_zari_function_if_exists("keep", 1, 0), 0) << c.name;

        LuaThread thread(worker.host(), "work", "queue holder");
        // The creator drops q and collects twice while the worker may be waiting. In the third
        // case, send(5) runs before the drop, so the reader gets 5.
        ASSERT_TRUE(creator.run(std::string(c.creator_after_hand_over) + " q = nil collectgarbage() collectgarbage()"))
            << c.name;
        // WaitThread returns the number that zari.work returned.
        EXPECT_EQ(thread.WaitThread(), c.result) << c.name;
    }
}

TEST(ConcurrencyApi, ThreadConstructorRefusesMissingHostOrFunctionName) {
    ScriptedHost script;
    ScriptedHost worker;
    script.set_ref("host", worker.host());
    // A nil host gives the fixed message, and a nil function name is reported against argument #2.
    EXPECT_TRUE(script.holds(R"(
        local ok, message = pcall(zari_cpp.LuaThread, nil, "work", "t")
        local ok2, message2 = pcall(zari_cpp.LuaThread, host, nil)
        return not ok and message == "LuaThread needs a LuaMain to run in"
            and not ok2 and message2:find("bad argument #2", 1, true) ~= nil
    )"));
}

TEST(ConcurrencyApi, ThreadRunsAPreparedStateAndReportsItsResult) {
    ScriptedHost script;
    ScriptedHost worker;
    ASSERT_TRUE(worker.run(R"(
        function zari.init(q, n) Q, N = q, n end
        function zari.work() Q:send(N * 2) return 7 end
    )"));
    script.set_ref("host", worker.host());
    ASSERT_TRUE(script.run("q = zari_cpp.LuaStateQueue('results')"));
    lua_getglobal(script.get(), "q");
    hand_over_queue(worker.get(), script.get(), -1);
    lua_pop(script.get(), 1);
    worker.host()->LuaMain_push_number(21);
    // The stack holds the share and then 21, so init sets Q to the queue and N to 21. zari.work
    // will then send 42 and return 7.
    ASSERT_EQ(worker.host()->run_zari_function_if_exists("init", 2, 0), 0);

    // The loop spins until the thread has finished, so WaitThread then returns at once. The
    // thread's id differs from the caller's.
    EXPECT_TRUE(script.holds(R"(
        local t = zari_cpp.LuaThread(host, "work", "doubler")
        local name, id = t:GetThreadName(), t:GetThreadID()
        local doubled = q:read()
        while t:IsRunning() do zari_cpp.GetCurrentThreadID() end
        return doubled == 42 and t:WaitThread() == 7 and name == "doubler"
            and id ~= zari_cpp.GetCurrentThreadID() and zari_cpp.SetCurrentThreadPriority(1) == 0
    )"));
}

TEST(ConcurrencyApi, AThreadKeepsItsStateAliveWhenTheScriptDropsIt) {
    ScriptedHost script;
    lua_State* L = script.get();
    // The LuaMain is owned by its userdata in L, and the global 'state' is its only reference.
    LuaMain& worker = bind::push_owned<LuaMain>(L);  // the script's reference is the only one
    lua_setglobal(L, "state");
    lua_State* W = worker.get_lua_state();
    // Prepares W by hand with the standard libraries, the queue class and an empty zari table, so
    // that zari.init and zari.work can be defined.
    luaL_openlibs(W);
    bind::Namespace ns = bind::Namespace::global(W, "zari_cpp");
    register_lua_state_queue(ns);
    lua_newtable(W);
    lua_setglobal(W, "zari");
    ASSERT_EQ(luaL_dostring(W, "function zari.init(to, back) TO, BACK = to, back end\n"
                               "function zari.work() BACK:send(TO:read() + 1) return 3 end"),
              LUA_OK);
    ASSERT_TRUE(script.run("to, back = zari_cpp.LuaStateQueue('to'), zari_cpp.LuaStateQueue('back')"));
    // 'to' is handed over first, so init(to, back) receives the two queues in that order.
    for (const char* queue : {"to", "back"}) {
        lua_getglobal(L, queue);
        hand_over_queue(W, L, -1);
        lua_pop(L, 1);
    }
    ASSERT_EQ(worker.run_zari_function_if_exists("init", 2, 0), 0);

    // After state is dropped and collected, the running thread keeps its state. The worker reads
    // 41, sends back 42 and returns 3.
    EXPECT_TRUE(script.holds(R"(
        local t = zari_cpp.LuaThread(state, "work", "orphan")
        state = nil
        collectgarbage() collectgarbage()  -- the thread is still waiting in its state
        to:send(41)
        return back:read() == 42 and t:WaitThread() == 3
    )"));
}

}  // namespace
