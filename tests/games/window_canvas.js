// A 2D canvas that fills the window, follows its size and is painted anew
// in every frame. With QZ_SETTINGS {"mode":"hud"} it is a heads-up display
// instead: cleared in every frame and given one small fill near its bottom
// edge that moves along it, at 20 places in turn. The first frame at each
// size logs "size" with it, the frame after it, once that size has been
// drawn, "drawn", two frames later, once a heads-up display has recorded a
// batch at that size, "recorded", and 30 frames after the first "settled".
var canvas = document.createElement('canvas');
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
var hud = (window.__QZ_SETTINGS || {}).mode === 'hud';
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
  if (hud) {
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#40c080';
    context.fillRect(20 + (frames % 20) * 10, canvas.height - 80, 50, 50);
  } else {
    context.fillStyle = frames % 2 ? '#204060' : '#604020';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }
}
