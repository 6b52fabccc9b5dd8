#!/usr/bin/env bash
# Times our game loop against the peer engine on the same two levels: both pinned to one core,
# runs interleaved (ours small, peer small, ours big, peer big, then again), ROUNDS rounds.
# Prints every run, then the medians, frames per second and the ratios.
#
#   bench/compare_peer.sh [ROUNDS]      default 5; CPU=N picks the core (default 2)
#   PEER=DIR bench/compare_peer.sh      the peer's folder (default ../shared/peers/godot3)
#
# Ours: build/release/bench/quillfen_level (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
cpu=${CPU:-2}
# The main checkout sits beside shared/; a worktree one level further down.
peer=${PEER:-}
if [ -z "$peer" ]; then for d in ../shared ../../shared; do [ -d "$d/peers/godot3" ] && peer=$d/peers/godot3 && break; done; fi
ours=build/release/bench/quillfen_level
[ -x "$ours" ] || { echo "build the release preset first: $ours is missing" >&2; exit 2; }
[ -n "$peer" ] && [ -x "$peer/run.sh" ] || { echo "no peer at $peer (set PEER)" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for r in $(seq "$rounds"); do
  for level in small big; do
    line=$(taskset -c "$cpu" "$ours" "bench/hoops_$level.json")
    echo "round $r ours $level $line" | tee -a "$out"
    line=$(CPU=$cpu "$peer/run.sh" "$level" 1 | grep '^frames=')
    echo "round $r peer $level $line" | tee -a "$out"
  done
done

awk '
  function median(key,   n, i, j, t, a) {
    n = split(runs[key], a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    for (i = 1; i <= NF; ++i) {
      if ($i ~ /^elapsed_ms=/) { split($i, kv, "="); ms = kv[2] }
      if ($i ~ /^frames=/) { split($i, kv, "="); frames = kv[2] }
      if ($i ~ /^hoops=/) { split($i, kv, "="); hoops[$3 " " $4] = kv[2] }
      if ($i ~ /^first_frame_ms=/) { split($i, kv, "="); first[$3 " " $4] = first[$3 " " $4] " " kv[2] }
    }
    runs[$3 " " $4] = runs[$3 " " $4] " " ms
  }
  END {
    printf "\n| level | ours: median ms, frames/s, hoops | peer: median ms, frames/s, hoops | ours / peer |\n|---|---|---|---|\n"
    for (l = 1; l <= 2; ++l) {
      level = l == 1 ? "small" : "big"
      o = median("ours " level); p = median("peer " level); mo[level] = o; mp[level] = p
      printf "| %s | %.1f, %.0f, %s | %.1f, %.0f, %s | %.2fx |\n", level, o, frames * 1000 / o, hoops["ours " level],
             p, frames * 1000 / p, hoops["peer " level], p / o
    }
    printf "| cost big / small | %.2fx | %.2fx | |\n", mo["big"] / mo["small"], mp["big"] / mp["small"]
    # Ours builds the colliders of a level and starts its components in its first frame, which the
    # peer does before its clock starts; that frame is timed apart.
    n = split(first["ours small"], fs, " "); m = split(first["ours big"], fb, " ")
    if (n > 0) printf "\nours, first frame of the level (built before the clock): small %.2f ms, big %.2f ms (last round)\n", fs[n], fb[m]
  }' "$out"
