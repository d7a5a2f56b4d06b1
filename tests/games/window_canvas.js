// A 2D canvas that fills the window, follows its size and is painted anew
// in every frame. The first frame at each size logs "size" with it, the
// frame after it, once that size has been drawn, "drawn", and 30 frames
// later "settled".
var canvas = document.createElement('canvas');
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
var frames = 0;
var sizedAt = -100;
function frame() {
  frames++;
  var size = innerWidth + 'x' + innerHeight;
  if (frames === sizedAt + 1) QZN.log('drawn ' + size);
  if (frames === sizedAt + 30) QZN.log('settled ' + size);
  if (canvas.width !== innerWidth || canvas.height !== innerHeight) {
    canvas.width = innerWidth;
    canvas.height = innerHeight;
    QZN.log('size ' + size);
    sizedAt = frames;
  }
  context.fillStyle = frames % 2 ? '#204060' : '#604020';
  context.fillRect(0, 0, canvas.width, canvas.height);
}
