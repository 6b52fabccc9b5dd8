#!/usr/bin/env bash
# The player's build links none of the tools' library; the tools build does (so the check
# looks at the right names).
set -euo pipefail
player=$1 tools=$2
count() { nm -C "$1" 2>/dev/null | grep -ci 'imgui' || true; }
p=$(count "$player") t=$(count "$tools")
echo "ImGui symbols: player $p, tools $t"
[ "$t" -gt 0 ] || { echo "the tools build shows no ImGui symbol: the check is blind"; exit 1; }
[ "$p" -eq 0 ] || { nm -C "$player" | grep -i imgui | head; exit 1; }
