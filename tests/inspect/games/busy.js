// Spends about 0.57 ms of each frame in busy() and adds up the time it
// really took in busyMs, for the profiler test to compare a profile with.
var busyMs = 0;
var frames = 0;
var sink = 0;

function busy() {
  var start = performance.now();
  var end = start + 0.57;
  var x = 0;
  while (performance.now() < end) {
    for (var i = 0; i < 200; ++i) x += Math.sqrt(i + x);
  }
  sink += x;
  busyMs += performance.now() - start;
}

function frame() {
  busy();
  frames += 1;
  if (frames === 1) console.log('first frame');
}
