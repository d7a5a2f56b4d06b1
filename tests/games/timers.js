// Logs the order in which timers, intervals, animation frames and the
// game's frame run over the first frames, then quits. The interval starts
// in the first frame: the first frame may come less than a millisecond
// after start-up, later frames come at least a millisecond apart.
var frames = 0;
var ticks = 0;
var interval = 0;
setTimeout(function () { QZN.log('timeout 0'); }, 0);
requestAnimationFrame(function () {
  QZN.log('animation frame');
  requestAnimationFrame(function () { QZN.log('next animation frame'); });
});
function frame() {
  frames++;
  QZN.log('frame', frames);
  if (frames === 1) {
    interval = setInterval(function () {
      ticks++;
      QZN.log('interval', ticks);
      if (ticks === 2) clearInterval(interval);
    }, 1);
  }
  if (frames === 2) setTimeout(function () { QZN.log('timeout from frame 2'); }, 0);
  if (frames === 4) QZN.quit();
}
