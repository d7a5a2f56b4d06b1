// Uploads a triangle with a bad index, then a good one, then removes it.
var frames = 0;
function frame() {
  frames++;
  var positions = new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]);
  if (frames === 1) QZN.geo(1, positions, null, null, new Uint32Array([0, 1, 5, 9]));
  if (frames === 2) QZN.geo(2, positions, null, null, new Uint32Array([0, 1, 2]));
  if (frames === 3) QZN.dropGeo(2);
  if (frames === 4) QZN.quit();
}
