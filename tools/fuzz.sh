#!/usr/bin/env bash
# fuzz.sh: builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) in
# build-fuzz and runs each one briefly. The time per target is the first argument, else FUZZ_SECONDS,
# else 20 seconds: `tools/fuzz.sh 3600` is an hour-long campaign per target.
# A crash, sanitizer report or failed check stops the script with a non-zero status; libFuzzer
# leaves the input that caused it as build-fuzz/crash-* (or leak-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-20}}
dir=build-fuzz
targets=(fuzz_utf8 fuzz_inflate fuzz_maze fuzz_value_copy fuzz_glyph_tables fuzz_path_grid)

mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DTW_FUZZ=ON -DTW_BUILD_BENCH=OFF > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

# Seeds for inflate: a stored block, a block with fixed codes and back references, a bad block type.
seeds=$dir/corpus/fuzz_inflate
mkdir -p "$seeds" "$dir/corpus/fuzz_utf8" "$dir/corpus/fuzz_value_copy" "$dir/corpus/fuzz_glyph_tables"
printf '\001\003\000\374\377abc' > "$seeds/stored"
printf '\313\110\315\311\311\127\310\100\047\001' > "$seeds/fixed"
printf '\007' > "$seeds/bad_type"
printf '\001\377A\342\202\254\303\251\360\237\230\200' > "$dir/corpus/fuzz_utf8/mixed"
# Seed for the maze: load a small maze, transform it, draw and ask line-of-sight questions.
mkdir -p "$dir/corpus/fuzz_maze"
printf '\000\003\005\007\011\001\002\003\004\005\006\007\010\011\012\013\014\001\002\003\004' > "$dir/corpus/fuzz_maze/small"
# Seeds for the glyph tables, in the fuzzer's value-building steps: a glyph set {character_base_code = 0,
# glyph_set_lines = 2, glyph_size = 8, characters_per_line = 4}; save_glyph and load_glyph on a 16 x 16
# RGBA surface with the set {characters_per_line = 2, glyph_size = 8} and the glyph {size = 8, pixels = {-1}}.
printf '\000\006\005\005\003\000\007\005\004\003\002\007\005\003\003\010\007\005\002\003\004\007' \
    > "$dir/corpus/fuzz_glyph_tables/set"
printf '\001\020\020\003\007\000\006\005\002\003\002\007\005\003\003\010\007\006\005\001\003\010\007\005\000\006\003\001\003\377\007\007' \
    > "$dir/corpus/fuzz_glyph_tables/glyph"

# Seeds for path grids: a 2 x 3 grid of three runs (cost 1, a blocked cell, cost 2.5), and an empty one.
mkdir -p "$dir/corpus/fuzz_path_grid"
printf 'TWPG\001\002\000\003\000\002\000\000\000\000\000\000\360\077\001\000\000\000\000\000\000\000\000\003\000\000\000\000\000\000\004\100' \
    > "$dir/corpus/fuzz_path_grid/runs"
printf 'TWPG\001\000\000\007\000' > "$dir/corpus/fuzz_path_grid/empty"

for target in "${targets[@]}"; do
    echo "== $target: $seconds s =="
    log=fuzz-$target.log
    if ! (cd "$dir" && "./fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "corpus/$target" > "$log" 2>&1); then
        cat "$dir/$log"
        echo "$target failed"
        exit 1
    fi
    tail -n 12 "$dir/$log"
done
