#!/usr/bin/env bash
# demo_soak.sh [MINUTES]: plays the bundled game for MINUTES (default 30) under Xvfb with the
# engine's frame pacing on and scripted input (a walk across the cellar and back, again and again,
# key presses, button presses), and prints the engine's resident memory once a minute. After a
# five-minute warm-up the resident size should stay flat; the last line gives the change since then.
# Each line also shows the Lua heap of the game's own state, so growth there tells itself apart.
#
# Needs Xvfb (package xvfb) and the build in build/. The game runs from a copy in a temporary folder,
# its save data there too.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
warm_up=$(( minutes < 5 ? 0 : 5 ))

work=$(mktemp -d)
trap 'kill "${engine:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp build/tarnwick "$work/"
cp -r build/data "$work/data"
cat >> "$work/data/scripts/main.lua" <<'LUA'
-- Soak driver: walks between two far cells, toggles the overlay, presses Save, forever.
local frames, going_east = 0, true
local demo_update = zari.update
function zari.update(dt)
    demo_update(dt)
    frames = frames + 1
    if frames % 6000 == 0 then  -- about once a minute: the Lua heap, to tell its growth from the engine's
        print(string.format("lua heap %d kB", collectgarbage("count")))
        io.stdout:flush()
    end
    if demo.state() ~= "playing" then
        zari.keypressed(zari.SDL_Keycode.SDLK_n)  -- a saved game offered, or the game won or lost: anew
    elseif frames % 300 == 0 then
        if going_east then demo.walk_to(12, 30) else demo.walk_to(2, 2) end
        going_east = not going_east
    elseif frames % 1000 == 500 then
        zari.keypressed(zari.SDL_Keycode.SDLK_F3)
        local x, y = demo.hud().button_centre("Save")
        if x then
            zari.app:run_mouse_target(x, y, true, false)
            zari.app:run_mouse_target(x, y, false, false)
        end
    end
end
LUA

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 > /dev/null 2>&1 &
xvfb=$!
sleep 2
DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" HOME="$work" \
    "$work/tarnwick" < /dev/null > "$work/out.log" 2>&1 &
engine=$!

rss() { awk '/VmRSS/ { print $2 }' "/proc/$engine/status"; }
baseline=""
for minute in $(seq 1 "$minutes"); do
    sleep 60
    kill -0 "$engine" 2>/dev/null || { echo "the game ended early:"; tail "$work/out.log"; exit 1; }
    now=$(rss)
    echo "minute $minute: resident ${now} kB, $(grep 'lua heap' "$work/out.log" | tail -n 1)"
    if [ "$minute" -eq "$warm_up" ] || { [ "$warm_up" -eq 0 ] && [ "$minute" -eq 1 ]; }; then
        baseline=$now
    fi
done
kill "$engine"
if [ -n "$baseline" ]; then
    awk -v a="$baseline" -v b="$now" \
        'BEGIN { printf "after warm-up: %d kB -> %d kB (%+.2f %%; target within 1 %%)\n", a, b, (b - a) * 100 / a }'
fi
