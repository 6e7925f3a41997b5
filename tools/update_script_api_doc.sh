#!/usr/bin/env bash
# update_script_api_doc.sh: writes docs/script-api.md anew from the list of registered script names
# (tests/script_api/surface.txt) and their descriptions (docs/script-api-notes.txt). Run it after
# changing either, and commit the reference with them; the test suite checks that it is current.
# Build directory: the first argument, else build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake --build "$dir" --target script_api_doc -j 2
"$dir/src/tools/script_api_doc/script_api_doc" tests/script_api/surface.txt docs/script-api-notes.txt docs/script-api.md
git --no-pager diff --stat -- docs/script-api.md
