-- pathfinder_thread.lua: runs in a Lua state of its own on a background thread (see pathfinder.lua).
-- It shares nothing with the game: requests arrive and answers leave through two queues, as copies.
--
--   {kind = "grid", grid = text}                       the level's path grid, as PathGrid:encode gives it
--   {kind = "path", id = n, from = {l, c}, to = {l, c}} answered by {kind = "path", id = n, found, path}
--   {kind = "stop"}                                     the thread returns
local requests, replies

-- Called by the game before the thread starts, with the two queues staged as arguments.
function zari.pathfinder_set_queues(request_queue, reply_queue)
    requests, replies = request_queue, reply_queue
end

-- The thread's body; its result becomes the thread's exit status.
function zari.pathfinder_run()
    local grid
    local answered = 0
    while true do
        local message = requests:read()
        if type(message) ~= "table" or message.kind == "stop" then
            return answered
        elseif message.kind == "grid" then
            grid = zari_cpp.PathGrid.decode(message.grid)
        elseif message.kind == "path" and grid and message.from and message.to then
            -- Four directions, as the player walks: the cells after the start up to the goal, or nil.
            local path = grid:find_path(message.from[1], message.from[2], message.to[1], message.to[2])
            replies:send({ kind = "path", id = message.id, found = path ~= nil, path = path })
            answered = answered + 1
        end
    end
end
