-- boot.lua: opens the game window with a renderer and hands the renderer to the engine. This game
-- needs a screen: without a display it says so and ends with status 1.
function zari.boot(app)
    if zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) ~= 0 or not zari_cpp.CreateGameWindow() then
        print("Tarnwick demo: no display (" .. zari_cpp.SDL_GetError() .. "); this game needs a window")
        return 1
    end
    zari_cpp.SetWindowTitle("The Flooded Cellar - Tarnwick demo")
    local renderer = zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0)
    if not renderer then
        print("Tarnwick demo: no renderer (" .. zari_cpp.SDL_GetError() .. ")")
        return 1
    end
    -- false: pace frames to the engine's 100 per second rather than a fixed short sleep.
    app:SetRenderer(renderer, false)
end
