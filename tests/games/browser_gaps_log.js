// Runs after game/browser_gaps.js (the test puts that file's lines first)
// and does what the engines that need those lines do, logging what they
// would see. Quits at the time in the settings.
var settings = window.__QZ_SETTINGS || {};

// The window as Excalibur reads it.
QZN.log('window', String(window instanceof Window), String(document instanceof Window), typeof window.focus,
  String(scrollX), String(scrollY));

// The kinds of the events that reach the window, as `instanceof` tells them.
var kinds = ['MouseEvent', 'PointerEvent', 'TouchEvent', 'KeyboardEvent', 'WheelEvent'];
function kindsOf(event) {
  return kinds.filter(function (kind) { return event instanceof window[kind]; }).join(' ') || '-';
}
['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click', 'keydown', 'keyup'].forEach(function (type) {
  addEventListener(type, function (event) { QZN.log(type, kindsOf(event)); });
});
QZN.log('made touchstart', kindsOf(new TouchEvent('touchstart', { changedTouches: [] })));
QZN.log('made wheel', kindsOf(new WheelEvent('wheel', { deltaY: 40 })));

// Text drawn as Excalibur draws a label: into a canvas as high as
// measureText's ascent (at least 0) and descent, at the ascent, on the
// label's baseline. Logs the rows of ink that canvas cut off, against the
// same text drawn on a canvas with room to spare.
function inkHeight(canvas) {
  var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  var first = -1, last = -1;
  for (var y = 0; y < canvas.height; y++) {
    for (var x = 0; x < canvas.width; x++) {
      if (pixels[(y * canvas.width + x) * 4 + 3] > 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}
function drawnText(width, height, baseline, y) {
  var canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  var context = canvas.getContext('2d');
  context.font = '40px sans-serif';
  context.textBaseline = baseline;
  context.fillStyle = '#fff';
  context.fillText('Hgyp', 0, y);
  return canvas;
}
var whole = inkHeight(drawnText(200, 200, 'alphabetic', 100));
QZN.log('text whole', whole > 30 ? 'inked' : 'missing');
['top', 'middle', 'alphabetic', 'bottom'].forEach(function (baseline) {
  var probe = document.createElement('canvas').getContext('2d');
  probe.font = '40px sans-serif';
  probe.textBaseline = baseline;
  var m = probe.measureText('Hgyp');
  var ascent = Math.max(0, m.actualBoundingBoxAscent);
  var height = Math.ceil(ascent + Math.abs(m.actualBoundingBoxDescent));
  var label = inkHeight(drawnText(Math.ceil(m.width), height, baseline, ascent));
  QZN.log('text on', baseline, 'cut rows', whole - label);
});

// Timers with extra arguments, as melonJS sets them.
setTimeout(function (a, b) { QZN.log('timeout', a, b); }, 0, 'a', 2);
var interval = setInterval(function (a) { QZN.log('interval', a); clearInterval(interval); }, 0, 'b');
clearTimeout(setTimeout(function () { QZN.log('cleared timeout ran'); }, 0, 'x'));

// globalAlpha: what it reads after each value, and what a fill after
// `globalAlpha = undefined` leaves (Kontra's tile layers).
var context = document.createElement('canvas').getContext('2d');
var reads = [undefined, NaN, 'abc', '0.5', null, 2, -1, Infinity, true, ''].map(function (value) {
  context.globalAlpha = 0.25;
  context.globalAlpha = value;
  return String(value) + '=' + context.globalAlpha;
});
QZN.log('globalAlpha', reads.join(' '));
context.globalAlpha = 1;
context.save();
context.globalAlpha = undefined;
context.fillStyle = '#f00';
context.fillRect(0, 0, 10, 10);
context.restore();
QZN.log('fill after undefined alpha', String(context.getImageData(5, 5, 1, 1).data[3]));

// getComputedStyle's transform, as Kontra's pointer code reads it.
var plain = document.createElement('div');
var moved = document.createElement('div');
moved.style.transform = 'translate(1px, 2px)';
QZN.log('transform', getComputedStyle(plain).transform, getComputedStyle(plain).getPropertyValue('transform'),
  getComputedStyle(moved).transform, getComputedStyle(plain).transform.replace('matrix(', ''));

// dataset as p5.js uses it to show its canvas, on a new element and on
// the body, which was there before.
var tagged = document.createElement('canvas');
tagged.dataset.hidden = true;
tagged.setAttribute('data-level-name', 3);
document.body.dataset.score = 10;
QZN.log('dataset', typeof tagged.dataset.hidden, String(tagged.dataset.hidden === 'true'),
  typeof tagged.dataset.levelName, typeof document.body.dataset.score, String(delete tagged.dataset.hidden),
  String('hidden' in tagged.dataset));

function frame(t) {
  if (t >= settings.until) QZN.quit();
}
