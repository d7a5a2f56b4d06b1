// Everyday strokes as a game draws them: a 480 × 300 canvas on the page,
// cleared and stroked again every frame, moving a little each frame. The
// scene is QZ_SETTINGS "scene" (0 to 3): 200 dashed lines, a 64-point
// dashed polyline, 50 dashed circles, a solid 1,000-point polyline; the
// scenes of bench/canvas_stroke_scenes.h. canvas_strokes_bench runs it in
// the player; bench/canvas_strokes_chromium.js times the same frames in
// Chromium.
var settings = window.__QZ_SETTINGS || {};
var scene = settings.scene || 0;

var canvas = document.createElement('canvas');
canvas.width = 480;
canvas.height = 300;
document.body.appendChild(canvas);
var ctx = canvas.getContext('2d');

function cleared() {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, 480, 300);
  ctx.strokeStyle = '#204080';
  ctx.lineCap = 'butt';
}

var scenes = [
  function dashedLines(f) {
    cleared();
    ctx.lineWidth = 3;
    ctx.setLineDash([4, 3]);
    for (var i = 0; i < 200; i++) {
      var a = i * 2.399, x = (i * 37) % 480 + f % 7, y = (i * 53) % 300;
      ctx.beginPath();
      ctx.moveTo(x, y);
      ctx.lineTo(x + 150 * Math.cos(a), y + 150 * Math.sin(a));
      ctx.stroke();
    }
  },
  function dashedPolyline(f) {
    cleared();
    ctx.lineWidth = 3;
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    for (var i = 0; i < 64; i++) {
      var x = 10 + i * 7.3 + f % 5, y = 150 + 120 * Math.sin(i * 0.9 + f * 0.05) * Math.cos(i * 0.21);
      if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
    }
    ctx.stroke();
  },
  function dashedCircles(f) {
    cleared();
    ctx.lineWidth = 3;
    ctx.setLineDash([4, 3]);
    for (var i = 0; i < 50; i++) {
      ctx.beginPath();
      ctx.arc((i % 10) * 48 + 24 + f % 3, Math.floor(i / 10) * 60 + 30, 18 + i % 15, 0, Math.PI * 2, false);
      ctx.stroke();
    }
  },
  function solidPolyline(f) {
    cleared();
    ctx.lineWidth = 2;
    ctx.setLineDash([]);
    ctx.beginPath();
    for (var i = 0; i < 1000; i++) {
      var x = i * 0.48, y = 150 + 100 * Math.sin(i * 0.05 + f * 0.02) + 20 * Math.sin(i * 0.7) + f % 3;
      if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
    }
    ctx.stroke();
  },
];

var n = 0;
function frame() {
  scenes[scene](n);
  n++;
}
