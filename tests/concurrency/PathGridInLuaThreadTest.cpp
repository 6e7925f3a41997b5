// PathGridInLuaThreadTest.cpp: a grid encoded by the main state crosses a queue to a Lua thread, which
// decodes it, answers walk requests and sends a distance it looked up back.
#include "concurrency/LuaStateQueue.h"
#include "concurrency/ScriptedHost.h"
#include "script_api/MazeApi.h"
#include "script_api/PathGridApi.h"

#include <gtest/gtest.h>

namespace {

using tw_test::ScriptedHost;

void add_path_grid(const ScriptedHost& host) {
    bind::Namespace ns = bind::Namespace::global(host.get(), "zari_cpp");
    register_maze_classes(ns);
    register_path_grid(ns);
}

TEST(PathGridInLuaThread, WalksOnAGridThatCameThroughAQueue) {
    ScriptedHost main;
    ScriptedHost worker;
    add_path_grid(main);
    add_path_grid(worker);
    // The worker first reads the encoded grid. It then answers each request {x1, y1, x2, y2} with
    // one reply: the path, and the start's distance in a distance map seeded at the goal. The
    // string stop ends the loop with status 0.
    ASSERT_TRUE(worker.run(R"(
        function zari.work()
            local grid = zari_cpp.PathGrid.decode(Requests:read())
            while true do
                local request = Requests:read()
                if request == "stop" then return 0 end
                local path = grid:find_path(request[1], request[2], request[3], request[4], 1.5)
                local map = grid:distance_map({ { request[3], request[4] } }, 1.5)
                Replies:send({ path = path, distance = map:distance(request[1], request[2]) })
            end
        end
    )"));
    main.set_ref("host", worker.host());
    ASSERT_TRUE(main.run("requests = zari_cpp.LuaStateQueue('walk requests') replies = zari_cpp.LuaStateQueue('walks')"));
    // Each pair names a queue in the main state and the global it gets in the worker. Both queues
    // are handed over before the thread starts.
    const char* queues[][2] = {{"requests", "Requests"}, {"replies", "Replies"}};  // main's name, worker's name
    for (const auto& [mine, theirs] : queues) {
        lua_getglobal(main.get(), mine);
        hand_over_queue(worker.get(), main.get(), -1);
        lua_pop(main.get(), 1);
        lua_setglobal(worker.get(), theirs);
    }

    // The thread starts before the grid is sent, so its first read blocks until the encoding
    // arrives. Each round, the main state computes the same path and distance on its own grid and
    // compares them with the reply. Sending stop lets zari.work return 0 for WaitThread.
    EXPECT_TRUE(main.holds(R"(
        local grid = zari_cpp.PathGrid(50, 80)
        for line = 0, 45 do grid:set_cost(line, 40, 0) end  -- a wall with a way round below
        local thread = zari_cpp.LuaThread(host, "work", "walker")
        requests:send(grid:encode())
        local ok = true
        for round = 1, 20 do
            requests:send({ 10, 10, 10, 70 })
            local reply = replies:read()
            local expected = grid:find_path(10, 10, 10, 70, 1.5)
            ok = ok and #reply.path == #expected and reply.path[#reply.path][2] == 70
                and math.abs(reply.distance - grid:distance_map({ { 10, 70 } }, 1.5):distance(10, 10)) < 1e-9
        end
        requests:send("stop")
        return ok and thread:WaitThread() == 0
    )"));
}

}  // namespace
