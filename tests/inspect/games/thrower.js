// Throws where a host message asks: in the message's listener, in a timer
// or in the next frame (or at start, with throwAtStart in QZN settings).
// Before that it throws and catches an exception of its own. Two frames
// after a throw that leaves the run going, it logs "went on".
var frames = 0;
var throwInFrame = false, chatterInFrame = 0;
var wentOnAt = -1;

function caughtByTheGame() {
  try {
    throw new Error('caught by the game');
  } catch (e) {
    return e;
  }
}

window.addEventListener('message', function onMessage(event) {
  caughtByTheGame();
  wentOnAt = frames + 2;
  var where = event.data.throwIn;
  if (where === 'listener') throw new Error('thrown in a listener');
  if (where === 'timer') setTimeout(function inTimer() { throw new Error('thrown in a timer'); }, 0);
  if (where === 'frame') { throwInFrame = true; chatterInFrame = event.data.chatter; }
});

function frame() {
  frames++;
  if (frames === 1) console.log('first frame');
  if (throwInFrame) { chatter(chatterInFrame); throw new Error('thrown in a frame'); }
  if (frames === wentOnAt) console.log('went on');
}

if ((window.__QZ_SETTINGS || {}).throwAtStart) {
  caughtByTheGame(); chatter(window.__QZ_SETTINGS.chatter);
  throw new Error('thrown at start');
}

// With `chatter` in the message or the settings, the throw comes after
// that many kilobytes of console.debug calls, which a debugger hears of and
// the game log does not. (Kept at the end: the tests know the lines above.)
function chatter(kilobytes) {
  var line = new Array(1024 - 16).join('.');
  for (var i = 0; i < (kilobytes || 0); i++) console.debug(line);
}
