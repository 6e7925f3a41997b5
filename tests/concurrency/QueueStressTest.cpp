// QueueStressTest.cpp: four Lua threads and two queues move 100,000 small nested tables; every
// message must arrive exactly once and intact. Run under the thread sanitizer too.
#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaThread.h"
#include "concurrency/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using tw_test::ScriptedHost;

namespace {

constexpr int per_producer = 25000;  // two producers: 50,000 messages on each queue

// Producers send their tables to `out` and a final "stop", then read what the relays send back on
// `back` until a "stop" arrives. Relays move tables from `out` to `back` until their "stop", then
// send one "stop" on. Every reader checks each table and counts the broken ones.
const char* worker_script = R"(
    local N = ...
    local function intact(m)
        local i = m.id - m.from * N
        return type(m) == "table" and m.name == "m" .. i and #m.list == 3 and m.list[1] == i
            and m.list[3] == i + 2 and m.nested.deep.half == i / 2 and m.nested.deep.flag == (i % 2 == 0)
    end
    broken, seen = 0, {}

    function zari.init(out, back, from) OUT, BACK, FROM = out, back, from end

    function zari.produce()
        for i = 1, N do
            OUT:send({id = FROM * N + i, from = FROM, name = "m" .. i, list = {i, i + 1, i + 2},
                      nested = {deep = {half = i / 2, flag = i % 2 == 0}}})
        end
        OUT:send("stop")
        for m in function() return BACK:read() end do
            if m == "stop" then break end
            if not intact(m) then broken = broken + 1 end
            seen[#seen + 1] = m.id
        end
        return #seen
    end

    function zari.relay()
        local moved = 0
        for m in function() return OUT:read() end do
            if m == "stop" then break end
            if not intact(m) then broken = broken + 1 end
            BACK:send(m)
            moved = moved + 1
        end
        BACK:send("stop")
        return moved
    end
)";

TEST(QueueStress, FourThreadsTwoQueuesEveryMessageOnceAndIntact) {
    LuaStateQueue out("out");
    LuaStateQueue back("back");
    std::array<ScriptedHost, 4> hosts;  // two producers, then two relays
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        lua_State* L = hosts[i].get();
        ASSERT_EQ(luaL_loadstring(L, worker_script), LUA_OK);
        lua_pushnumber(L, per_producer);
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK) << lua_tostring(L, -1);
        bind::push_ref(L, &out);  // the test owns both queues
        bind::push_ref(L, &back);
        hosts[i].host()->LuaMain_push_number(static_cast<double>(i));
        ASSERT_EQ(hosts[i].host()->run_zari_function_if_exists("init", 3, 0), 0);
    }

    std::vector<std::unique_ptr<LuaThread>> threads;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        threads.push_back(std::make_unique<LuaThread>(hosts[i].host(), i < 2 ? "produce" : "relay",
                                                      "worker" + std::to_string(i)));
    }
    int received = threads[0]->WaitThread() + threads[1]->WaitThread();
    int relayed = threads[2]->WaitThread() + threads[3]->WaitThread();
    EXPECT_EQ(relayed, 2 * per_producer);
    EXPECT_EQ(received, 2 * per_producer);

    std::vector<int> deliveries(2 * per_producer, 0);
    for (ScriptedHost& host : hosts) {
        EXPECT_TRUE(host.holds("return broken == 0"));
        lua_State* L = host.get();
        lua_getglobal(L, "seen");
        for (int k = 1, n = static_cast<int>(lua_rawlen(L, -1)); k <= n; ++k) {
            lua_rawgeti(L, -1, k);
            int id = static_cast<int>(lua_tonumber(L, -1)) - 1;
            lua_pop(L, 1);
            ASSERT_TRUE(id >= 0 && id < 2 * per_producer) << id;
            ++deliveries[static_cast<std::size_t>(id)];
        }
        lua_pop(L, 1);
    }
    EXPECT_EQ(std::count(deliveries.begin(), deliveries.end(), 1), 2 * per_producer);
    EXPECT_TRUE(out.is_empty());
    EXPECT_TRUE(back.is_empty());
}

}  // namespace
