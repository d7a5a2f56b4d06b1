// Draws on a small canvas in every frame and logs, for every statistics
// second that closes after the first 3 s, how many frames it held, counted
// the way the player counts them; past the benchmark's end (QZ_SETTINGS
// {"until": seconds}) it logs how many frames it drew.
var until = (window.__QZ_SETTINGS || {}).until || Infinity;
var canvas = document.createElement('canvas');
canvas.width = 16;
canvas.height = 16;
var context = canvas.getContext('2d');
var lastSecond = 0;
var secondFrames = 0;
var drawn = 0;
function frame(t) {
  context.fillStyle = drawn % 2 ? '#f00' : '#00f';
  context.fillRect(0, 0, 16, 16);
  drawn++;
  secondFrames++;
  if (t - lastSecond >= 1) {
    if (t > 3) QZN.log('second', secondFrames);
    secondFrames = 0;
    lastSecond = t;
  }
  if (t > until) QZN.log('drawn', drawn);
}
