// A 2D canvas that fills the window and follows its size, cleared in every
// frame and given one small fill near its bottom edge that moves along it,
// at 20 places in turn: a heads-up display. The first frame at each size
// logs "size" with it, the frame after it, once that size has been drawn,
// "drawn", two frames later, once the display has recorded a batch at that
// size, "recorded", and 30 frames after the first "settled".
var canvas = document.createElement('canvas');
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
var frames = 0;
var sizedAt = -100;
function frame() {
  frames++;
  var size = innerWidth + 'x' + innerHeight;
  if (frames === sizedAt + 1) QZN.log('drawn ' + size);
  if (frames === sizedAt + 3) QZN.log('recorded ' + size);
  if (frames === sizedAt + 30) QZN.log('settled ' + size);
  if (canvas.width !== innerWidth || canvas.height !== innerHeight) {
    canvas.width = innerWidth;
    canvas.height = innerHeight;
    QZN.log('size ' + size);
    sizedAt = frames;
  }
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = '#40c080';
  context.fillRect(20 + (frames % 20) * 10, canvas.height - 80, 50, 50);
}
