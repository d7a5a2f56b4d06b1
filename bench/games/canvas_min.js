// A minimal canvas game: one 2D canvas on the page with a few shapes, drawn
// once and then left alone. Benchmarks read its lines: "bench: presented"
// at the start of the second frame (the first has reached the screen),
// "bench: idle N" once every QZ_SETTINGS "idle" seconds have passed after
// the first frame with the frame count of that stretch, then it quits.
var settings = window.__QZ_SETTINGS || {};
var idleSeconds = settings.idle || 0;

var canvas = document.createElement('canvas');
canvas.width = 640;
canvas.height = 360;
document.body.appendChild(canvas);
var ctx = canvas.getContext('2d');
ctx.fillStyle = '#203040';
ctx.fillRect(0, 0, 640, 360);
ctx.fillStyle = '#e0a020';
ctx.fillRect(40, 40, 200, 120);
ctx.beginPath();
ctx.arc(420, 180, 80, 0, Math.PI * 2);
ctx.fillStyle = '#40c080';
ctx.fill();
ctx.fillStyle = '#ffffff';
ctx.font = '24px sans-serif';
ctx.fillText('qzrt', 60, 240);

var frames = 0;
var idleStart = -1;
function frame(t) {
  frames++;
  if (frames === 2) {
    QZN.log('bench: presented');
    idleStart = t;
    if (idleSeconds <= 0) QZN.quit();
  } else if (idleStart >= 0 && t - idleStart >= idleSeconds) {
    QZN.log('bench: idle ' + (frames - 2));
    QZN.quit();
  }
}
