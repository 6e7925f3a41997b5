-- pathfinder.lua: path finding on a background Lua thread. The game asks for a walk and gets the
-- answer a frame or two later through a callback, so a long search never stalls a frame. The thread
-- gets the level's path grid once, encoded as a string (a grid is an engine object of one state).
--
-- The thread runs pathfinder_thread.lua in a Lua state of its own, prepared like the game's own
-- (standard libraries, engine basics, conf.lua). Two queues connect the states; values sent through
-- them are copied, so the thread never touches the game's tables.
local pathfinder = {}

local host, thread, requests, replies
local waiting = {}   -- request id -> callback
local next_id = 1
pathfinder.answers = 0

function pathfinder.start(grid)
    requests = zari_cpp.LuaStateQueue("path requests")
    replies = zari_cpp.LuaStateQueue("path replies")
    host = zari_cpp.LuaMain()
    zari.app:setup_tw_lua_state(host)
    zari_cpp.load_main_file(host, "scripts/demo/pathfinder_thread.lua")
    -- Stage the two queues as arguments of the next call into the thread's state.
    zari_cpp.LuaMain_push_queue(host, requests)
    zari_cpp.LuaMain_push_queue(host, replies)
    zari_cpp.run_zari_function_if_exists(host, "pathfinder_set_queues", 2, 0)
    -- From here on the host state belongs to the thread; only the queues are shared.
    thread = zari_cpp.LuaThread(host, "pathfinder_run", "pathfinder")
    requests:send({ kind = "grid", grid = grid:encode() })
end

-- Asks for a walk; on_answer(path) runs later with the list of {line, column} steps, or nil.
function pathfinder.request(from_line, from_column, to_line, to_column, on_answer)
    if not thread then
        return
    end
    local id = next_id
    next_id = next_id + 1
    waiting = { [id] = on_answer }  -- a newer request replaces any older one
    requests:send({ kind = "path", id = id, from = { from_line, from_column }, to = { to_line, to_column } })
end

-- Once per frame: hands over the answers that arrived, without waiting for any.
function pathfinder.poll()
    while replies and not replies:is_empty() do
        local answer = replies:read_timeout(0)
        if type(answer) == "table" then
            pathfinder.answers = pathfinder.answers + 1
            local on_answer = waiting[answer.id]
            waiting[answer.id] = nil
            if on_answer then
                on_answer(answer.found and answer.path or nil)
            end
        end
    end
end

-- Ends the thread and waits for it; the queues and the host must outlive it.
function pathfinder.stop()
    if thread then
        requests:send({ kind = "stop" })
        local answered = thread:WaitThread()
        thread = nil
        return answered
    end
end

return pathfinder
