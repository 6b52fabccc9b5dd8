#!/usr/bin/env bash
# Times our game loop against the peer engine on the same two levels, both pinned to one core,
# runs interleaved (ours small, peer small, ours small with the game's view, then the same for
# big), ROUNDS rounds. Prints every run, then the medians and the ratios counted two ways:
#
#   apart:    the loop of 6,000 frames only, each engine's first frame of the level left out
#   counted:  the first frame counted in, on both sides
#
# Ours builds a level's colliders as it loads, as the peer builds its bodies, and starts its
# components in its first frame; the peer's first frame is inside its clock. So ours times its
# first frame apart (first_frame_ms) and the peer runs from a copy whose main script also notes the
# time of its first frame (the one change to it), so each way counts the same on both sides.
#
#   bench/compare_peer.sh [ROUNDS]      default 5; CPU=N picks the core (default 2)
#   PEER=DIR bench/compare_peer.sh      the peer's folder (default ../shared/peers/godot3)
#
# Ours: build/release/bench/quillfen_level (cmake --preset release && cmake --build --preset release).
# "ours" is the peer's view (a camera fixed on the carrier, no drone shadow); "game" the same level
# with the game's own follow camera and drone shadow.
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$peer" "$work/peer"
# The peer's first frame, from its clock's start to the end of its first frame's own work.
sed -i -e 's/^var t0 = 0$/var t0 = 0\nvar first_ms = 0.0/' \
       -e 's/^\tframe += 1$/\tframe += 1\n\tif frame == 1:\n\t\tfirst_ms = (OS.get_ticks_usec() - t0) \/ 1000.0/' \
       -e 's/print("frames=%d hoops=%d elapsed_ms=%.1f" % \[frame, hoops_passed, elapsed_ms\])/print("frames=%d hoops=%d elapsed_ms=%.3f first_frame_ms=%.3f" % [frame, hoops_passed, elapsed_ms, first_ms])/' \
       "$work/peer/main.gd"
grep -q first_frame_ms "$work/peer/main.gd" || { echo "the peer's main.gd changed: cannot time its first frame" >&2; exit 2; }

out=$work/runs.txt
for r in $(seq "$rounds"); do
  for level in small big; do
    line=$(taskset -c "$cpu" "$ours" "bench/hoops_$level.json")
    echo "round $r ours $level $line" | tee -a "$out"
    line=$(CPU=$cpu "$work/peer/run.sh" "$level" 1 | grep '^frames=')
    echo "round $r peer $level $line" | tee -a "$out"
    line=$(taskset -c "$cpu" "$ours" "bench/hoops_${level}_game.json")
    echo "round $r game $level $line" | tee -a "$out"
  done
done

awk '
  function median(list,   n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    key = $3 " " $4; ms = 0; first = 0
    for (i = 1; i <= NF; ++i) {
      if ($i ~ /^elapsed_ms=/) { split($i, kv, "="); ms = kv[2] }
      if ($i ~ /^first_frame_ms=/) { split($i, kv, "="); first = kv[2] }
      if ($i ~ /^hoops=/) { split($i, kv, "="); hoops[key] = kv[2] }
    }
    # The peer clock holds its first frame; ours does not.
    if ($3 == "peer") { counted[key] = counted[key] " " ms; apart[key] = apart[key] " " (ms - first) }
    else { counted[key] = counted[key] " " (ms + first); apart[key] = apart[key] " " ms }
    firsts[key] = firsts[key] " " first
  }
  END {
    printf "\nMedians of the runs, ms for 6,000 frames (hoops: flown through / reachable, the peer: passed)\n"
    printf "\n| level | way | ours | game | peer | peer / ours | peer / game |\n|---|---|---|---|---|---|---|\n"
    for (l = 1; l <= 2; ++l) {
      level = l == 1 ? "small" : "big"
      for (w = 1; w <= 2; ++w) {
        way = w == 1 ? "apart" : "counted"
        o = median(w == 1 ? apart["ours " level] : counted["ours " level])
        g = median(w == 1 ? apart["game " level] : counted["game " level])
        p = median(w == 1 ? apart["peer " level] : counted["peer " level])
        m[level " " way " ours"] = o; m[level " " way " game"] = g; m[level " " way " peer"] = p
        printf "| %s | %s | %.2f | %.2f | %.2f | %.2fx | %.2fx |\n", level, way, o, g, p, p / o, p / g
      }
    }
    for (w = 1; w <= 2; ++w) {
      way = w == 1 ? "apart" : "counted"
      printf "| cost big / small | %s | %.2fx | %.2fx | %.2fx | | |\n", way, m["big " way " ours"] / m["small " way " ours"],
             m["big " way " game"] / m["small " way " game"], m["big " way " peer"] / m["small " way " peer"]
    }
    printf "\nfirst frames, median ms: ours %.2f / %.2f, game %.2f / %.2f, peer %.2f / %.2f (small / big)\n",
           median(firsts["ours small"]), median(firsts["ours big"]), median(firsts["game small"]), median(firsts["game big"]),
           median(firsts["peer small"]), median(firsts["peer big"])
    printf "hoops: ours %s / %s, game %s / %s, peer %s / %s\n", hoops["ours small"], hoops["ours big"], hoops["game small"],
           hoops["game big"], hoops["peer small"], hoops["peer big"]
  }' "$out"
