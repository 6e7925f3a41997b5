-- boot.lua: decides how the game runs. For now the demo runs without a window.
function zari.boot(app)
    return "nogui"
end
