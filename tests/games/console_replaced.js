// Replaces the console or silences console.error, as some games do (the
// "mode" of QZ_SETTINGS: "replaced" or "silenced"), then leaves to the
// player's own reports a timer's exception, a rejection nobody handles and,
// from frame 2, a timer that calls a missing interface. Quits in frame 4.
var mode = (window.__QZ_SETTINGS || {}).mode;
if (mode === 'replaced') console = { log: function () { QZN.log.apply(null, arguments); } };
if (mode === 'silenced') console.error = function () {};
var frames = 0;
setTimeout(function () { throw new Error('in a timer'); }, 0);
Promise.reject(new Error('nobody handles this'));
function frame() {
  frames++;
  console.log('frame', frames);
  if (frames === 2) setTimeout(function () { noSuchApi(); }, 0);
  if (frames === 4) QZN.quit();
}
