// Logs the order in which timers, intervals, animation frames and the
// game's frame run over the first frames, then quits.
var frames = 0;
var ticks = 0;
// The interval starts inside the first tick: the first frame may come less
// than a millisecond after start-up, a frame later never does.
var interval = 0;
setTimeout(function () {
  QZN.log('timeout 0');
  interval = setInterval(function () {
    ticks++;
    QZN.log('interval', ticks);
    if (ticks === 2) clearInterval(interval);
  }, 1);
}, 0);
requestAnimationFrame(function () {
  QZN.log('animation frame');
  requestAnimationFrame(function () { QZN.log('next animation frame'); });
});
function frame() {
  frames++;
  QZN.log('frame', frames);
  if (frames === 1) setTimeout(function () { QZN.log('timeout from frame 1'); }, 0);
  if (frames === 4) QZN.quit();
}
