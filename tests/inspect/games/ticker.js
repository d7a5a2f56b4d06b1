// Counts frames through tick(), where the inspector tests set breakpoints,
// and logs the first frame and every 30th.
var frames = 0;

function tick(count) {
  var next = count + 1;
  return next;
}

function frame() {
  frames = tick(frames);
  if (frames === 1) console.log('first frame');
  if (frames % 30 === 0) console.log('frame', frames);
}

// Logs the host's messages that ask for it.
addEventListener('message', function (event) {
  if (event.data.log) console.log('message', event.data.n);
});
