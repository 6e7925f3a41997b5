-- boot.lua: opens the game window with a renderer and hands the renderer to the engine. This game
-- needs a screen: without a display it says so and ends with status 1.

-- Without a display SDL falls back to its invisible offscreen driver, and the game would run unseen for
-- ever. Only a run that names a video driver itself (SDL_VIDEODRIVER=offscreen in tests and CI) wants that.
local function missing_display()
    local function set(name) return (os.getenv(name) or "") ~= "" end
    if set("SDL_VIDEODRIVER") or set("DISPLAY") or set("WAYLAND_DISPLAY") then
        return nil
    end
    return "neither DISPLAY nor WAYLAND_DISPLAY is set"
end

function zari.boot(app)
    local missing = missing_display()
    if not missing and (zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) ~= 0
                        or not zari_cpp.CreateGameWindow()) then
        missing = zari_cpp.SDL_GetError()
    end
    if missing then
        print("Tarnwick demo: no display (" .. missing .. "); this game needs a window")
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
