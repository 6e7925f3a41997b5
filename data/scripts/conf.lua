-- conf.lua: the game's configuration. It runs first in every Lua state the engine prepares, the
-- game's own and the path-finding thread's, so it only sets things that are the same for all.

-- Save data (progress, the composed music) goes to a folder of its own per user.
zari_cpp.SaveDataPath.set_org_name("tarnwick")
zari_cpp.SaveDataPath.set_app_name("flooded_cellar")
