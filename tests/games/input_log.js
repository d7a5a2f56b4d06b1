// Logs the input events that reach the window, one line each, and the page
// size a frame sees after a resize. Settings: lock (a panel takes the
// pointer lock in frame 2), until (quit at that game time), resizeQuits
// (quit in the first frame that sees a new size). "ready" comes in frame 3,
// once the shell has applied the lock.
var settings = window.__QZ_SETTINGS || {};
var frames = 0;
var seenWidth = innerWidth;

var panel = document.createElement('div');
panel.id = 'panel';
document.body.appendChild(panel);
var canvas = document.createElement('canvas');
canvas.id = 'screen';
document.body.appendChild(canvas);

function name(target) {
  if (target === window.__win) return 'window';
  if (target === document) return 'document';
  return target.tagName.toLowerCase() + (target.id ? '#' + target.id : '');
}

function modifiers(e) {
  return (e.shiftKey ? 'S' : '') + (e.ctrlKey ? 'C' : '') + (e.altKey ? 'A' : '') + (e.metaKey ? 'M' : '');
}

['keydown', 'keyup'].forEach(function (type) {
  addEventListener(type, function (e) { QZN.log(type, e.code, JSON.stringify(e.key), modifiers(e)); });
});
['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click'].forEach(function (type) {
  addEventListener(type, function (e) {
    QZN.log(type, e.button, e.buttons, e.clientX, e.clientY, name(e.target));
  });
});
addEventListener('wheel', function (e) { QZN.log('wheel', e.deltaX, e.deltaY); });
addEventListener('resize', function () { QZN.log('resize', innerWidth, innerHeight, QZN.width, QZN.height); });

function frame(t) {
  frames++;
  if (frames === 2 && settings.lock) panel.requestPointerLock();
  if (frames === 3) QZN.log('ready');
  if (innerWidth !== seenWidth) {
    seenWidth = innerWidth;
    QZN.log('frame sees', innerWidth, innerHeight);
    if (settings.resizeQuits) QZN.quit();
  }
  if (settings.until && t >= settings.until) QZN.quit();
}
