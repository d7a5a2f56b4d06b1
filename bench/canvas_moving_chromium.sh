#!/usr/bin/env bash
# The frames of bench/games/canvas_moving.js (player_idle_bench) as a page in
# Chromium, for comparison: the CPU of all its processes over 10 s after 4 s
# of start-up, software-drawn in a window of the player's default size. Not
# part of the benchmark run (Chromium is not installed by the set-up); run it
# in a virtual X server, in turns with the benchmark:
#   xvfb-run -a -s "-screen 0 1600x1200x24" bench/canvas_moving_chromium.sh
set -euo pipefail
folder=$(mktemp -d)
cat > "$folder/moving.html" <<'PAGE'
<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="800" height="600"></canvas>
<script>
var ctx = document.getElementById('c').getContext('2d');
var n = 0;
function frame() {
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, 800, 600);
  ctx.fillStyle = '#f80';
  ctx.fillRect((n * 4) % 700, 250, 100, 100);
  n++;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
PAGE
chromium --no-sandbox --disable-gpu --disable-background-networking --disable-component-update --disable-sync \
  --no-first-run --user-data-dir="$folder/profile" --window-size=1454,917 "file://$folder/moving.html" \
  >/dev/null 2>&1 &
browser=$!
# Chromium's processes are those that run with this profile folder.
processes() { pgrep -f -- "--user-data-dir=$folder/profile" || true; }
ticks() {
  local sum=0
  for pid in $(processes); do sum=$((sum + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0))); done
  echo "$sum"
}
sleep 4
start=$(ticks)
sleep 10
end=$(ticks)
count=$(processes | wc -l)
echo "Chromium, moving square on an 800 × 600 canvas: $(((end - start) * 100 / (10 * $(getconf CLK_TCK)))) % of a core ($count processes)"
started=$(processes)
kill $started 2>/dev/null || true
wait "$browser" 2>/dev/null || true
for _ in $(seq 50); do [[ -z "$(processes)" ]] && break; sleep 0.1; done
rm -rf "$folder"
