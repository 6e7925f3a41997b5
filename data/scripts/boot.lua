-- boot.lua: opens the game window with a renderer. Without a display the demo runs without a window.
function zari.boot(app)
    if zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) ~= 0 or not zari_cpp.CreateGameWindow() then
        print("Tarnwick demo: no display (" .. zari_cpp.SDL_GetError() .. "), running without a window")
        return "nogui"
    end
    local renderer = zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0)
    assert(renderer, zari_cpp.SDL_GetError())
    app:SetRenderer(renderer, false)
end
