// Replaces the console or silences console.error, as some games do, or
// replaces built-ins that the player's reports could use, as old libraries
// do (the "mode" of QZ_SETTINGS: "replaced", "silenced" or "patched"), then
// leaves to the player's own reports a timer's exception, a rejection
// nobody handles and, from frame 2, a timer that calls a missing
// interface. Quits in frame 4.
var mode = (window.__QZ_SETTINGS || {}).mode;
var log = QZN.log;
if (mode === 'replaced') console = { log: function () { log.apply(null, arguments); } };
if (mode === 'silenced') console.error = function () {};
if (mode === 'patched') {
  Array.prototype.concat = function () { throw new Error('concat'); };
  Array.prototype.map = function () { return []; };
  Array.prototype.join = function () { return ''; };
  String = function () { return ''; };
  RegExp.prototype.exec = function () { return null; };
}
var frames = 0;
setTimeout(function () { throw new Error('in a timer'); }, 0);
Promise.reject(new Error('nobody handles this'));
function frame() {
  frames++;
  console.log('frame', frames);
  if (frames === 2) setTimeout(function () { noSuchApi(); }, 0);
  if (frames === 4) QZN.quit();
}
