// Posts 100 messages of 1 KB to the host every frame, as a chatty game
// does, and keeps the frame count and the host's last numbered message in
// localStorage.
var frames = 0;
var kilobyte = new Array(1001).join('x');
window.addEventListener('message', function (event) {
  if (event.data && typeof event.data.n === 'number') localStorage.setItem('n', String(event.data.n));
});
function frame() {
  frames++;
  if (frames === 1) console.log('running');
  localStorage.setItem('frames', String(frames));
  for (var i = 0; i < 100; i++) parent.postMessage({ frame: frames, i: i, pad: kilobyte });
}
