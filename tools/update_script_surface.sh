#!/usr/bin/env bash
# update_script_surface.sh: writes tests/script_api/surface.txt anew from what the engine registers
# for scripts. Run it after adding, removing or renaming a script name, and commit the list with it.
# Build directory: the first argument, else build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake --build "$dir" --target unit_tests -j 2
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TW_UPDATE_SCRIPT_SURFACE=1 \
    "$dir/tests/unit_tests" --gtest_filter='ScriptSurface.EngineRegistersExactlyTheListedNames'
git --no-pager diff --stat -- tests/script_api/surface.txt
