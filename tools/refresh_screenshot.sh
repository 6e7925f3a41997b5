#!/usr/bin/env bash
# refresh_screenshot.sh: retakes the README's picture of the bundled game. Builds the engine and the
# end-to-end tests in build/, runs the test that plays the game headless (it leaves its screenshot
# beside the engine) and copies the picture to docs/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY || true
cmake -S . -B build > /dev/null
cmake --build build -j"$(nproc)" --target e2e_tests
rm -f build/demo-screenshot.png
build/tests/e2e_tests --gtest_filter='DemoGame.PlaysHeadless*'
cp build/demo-screenshot.png docs/demo.png
echo "docs/demo.png refreshed"
