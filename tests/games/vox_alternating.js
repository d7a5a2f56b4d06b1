// Asks for a huge voxel world and a small one by turns, one each frame,
// writing into every page of the huge one's first 4 MiB; with QZ_SETTINGS
// {"mode":"small"} only the small one. After 300 frames it says so and runs
// on until it is stopped.
var frames = 0;
var smallOnly = (window.__QZ_SETTINGS || {}).mode === 'small';
function frame() {
  frames++;
  var huge = !smallOnly && frames % 2 === 1;
  var cells = huge ? QZN.voxWorld(1e9, 1e9) : QZN.voxWorld(16, 16);
  if (huge) for (var i = 0; i < 4 << 20; i += 4096) cells[i] = 1;
  if (frames === 300) QZN.log('300 frames');
}
