// The commonest 2D game frame: an 800 × 600 canvas filled black whole, then
// an orange square moved 4 pixels along a row, every frame. Benchmarks read
// the lines of canvas_min.js: "bench: presented" at the start of the second
// frame, "bench: idle N" with the frame count once QZ_SETTINGS "idle"
// seconds have passed after it, then it quits.
var settings = window.__QZ_SETTINGS || {};
var runSeconds = settings.idle || 0;

var canvas = document.createElement('canvas');
canvas.width = 800;
canvas.height = 600;
document.body.appendChild(canvas);
var ctx = canvas.getContext('2d');

var n = 0;
var firstFrameAt = -1;
function frame(t) {
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, 800, 600);
  ctx.fillStyle = '#f80';
  ctx.fillRect((n * 4) % 700, 250, 100, 100);
  n++;
  if (n === 2) {
    QZN.log('bench: presented');
    firstFrameAt = t;
    if (runSeconds <= 0) QZN.quit();
  } else if (firstFrameAt >= 0 && t - firstFrameAt >= runSeconds) {
    QZN.log('bench: idle ' + (n - 2));
    QZN.quit();
  }
}
