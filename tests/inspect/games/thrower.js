// Throws where a host message asks: in the message's listener, in a timer
// or in the next frame (or at start, with throwAtStart in QZN settings).
// Before that it throws and catches an exception of its own. Two frames
// after a throw that leaves the run going, it logs "went on".
var frames = 0;
var throwInFrame = false;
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
  if (where === 'frame') throwInFrame = true;
});

function frame() {
  frames++;
  if (frames === 1) console.log('first frame');
  if (throwInFrame) throw new Error('thrown in a frame');
  if (frames === wentOnAt) console.log('went on');
}

if ((window.__QZ_SETTINGS || {}).throwAtStart) {
  caughtByTheGame();
  throw new Error('thrown at start');
}
