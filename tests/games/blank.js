// Draws nothing; runs until it is stopped.
var frames = 0;
function frame(t) {
  frames++;
  if (frames === 1) QZN.log('running');
}
