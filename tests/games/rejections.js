// Leaves promise rejections without a handler, as a game that loads its
// files with fetch does; one gets its handler in a later microtask. Each
// unhandled one is reported once and the game goes on.
var frames = 0;
Promise.reject(new Error('at start-up'));
function frame() {
  frames++;
  if (frames === 1) {
    fetch('sounds/hit.ogg').then(function (response) { return response.arrayBuffer(); });
  }
  if (frames === 2) {
    (async function loadLevel() { await null; throw new Error('level file is broken'); })();
  }
  if (frames === 3) {
    var late = Promise.reject(new Error('handled in time'));
    Promise.resolve().then(function () { late.catch(function () { console.log('handled'); }); });
  }
  if (frames === 5) QZN.quit();
}
