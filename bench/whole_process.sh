#!/usr/bin/env bash
# The small benchmark level as the player's binary runs it, against the benchmark's own figure:
# whole processes of 6,600 and of 600 frames (their difference is 6,000 frames of play, without
# the start and the exit), the preferences and analytics on a real disk, interleaved with
# quillfen_level on the same level, pinned to one core, ROUNDS rounds; prints the medians.
#
#   bench/whole_process.sh [ROUNDS]     default 7; CPU=N picks the core (default 2);
#                                       DISK=DIR holds the files (default a folder under /var/tmp);
#                                       GAME=BINARY times another build of the game
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
cpu=${CPU:-2}
game=${GAME:-build/release/quillfen}
level=build/release/bench/quillfen_level
[ -x "$game" ] && [ -x "$level" ] || { echo "build the release preset first" >&2; exit 2; }
disk=$(mktemp -d "${DISK:-/var/tmp}/quillfen-whole.XXXXXX")
trap 'rm -rf "$disk"' EXIT

whole() {  # FRAMES: milliseconds of one whole process, with fresh files
  rm -f "$disk"/prefs.txt* "$disk"/analytics.jsonl
  local t0 t1
  t0=$(date +%s%N)
  taskset -c "$cpu" "$game" --headless --scene bench/hoops_small.json --input bench/hoops_input.txt --frames "$1" \
    --prefs "$disk/prefs.txt" --analytics "$disk/analytics.jsonl" >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

for r in $(seq "$rounds"); do
  long=$(whole 6600)
  short=$(whole 600)
  bench=$(taskset -c "$cpu" "$level" bench/hoops_small.json | sed -n 's/.*elapsed_ms=\([0-9.]*\).*/\1/p')
  echo "round $r whole_6600_us=$long whole_600_us=$short bench_ms=$bench"
done | tee /dev/stderr | awk '
  function median(list,   n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    diffs = diffs " " (v["whole_6600_us"] - v["whole_600_us"]) / 1000; benches = benches " " v["bench_ms"]
  }
  END {
    d = median(diffs); b = median(benches)
    printf "whole process, 6,600 minus 600 frames: %.2f ms; the benchmark, 6,000 frames: %.2f ms; ratio %.2f\n", d, b, d / b
  }'
