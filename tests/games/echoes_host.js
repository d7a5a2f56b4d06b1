// Answers each message {"echo": n} from the host with {"echo": n} and keeps
// the last n in localStorage. With QZ_SETTINGS {"canvases": N} it also draws
// on N small canvases in every frame (with QZ_DMG, a line on standard error
// for each).
var settings = window.__QZ_SETTINGS || {};
var contexts = [];
for (var i = 0; i < (settings.canvases || 0); i++) {
  var canvas = document.createElement('canvas');
  canvas.width = 16;
  canvas.height = 16;
  contexts.push(canvas.getContext('2d'));
}
var frames = 0;
window.addEventListener('message', function (event) {
  var data = event.data;
  if (data && typeof data.echo === 'number') {
    localStorage.setItem('echo', String(data.echo));
    parent.postMessage({ echo: data.echo });
  }
});
function frame() {
  frames++;
  if (frames === 1) QZN.log('running');
  for (var i = 0; i < contexts.length; i++) {
    contexts[i].fillStyle = frames % 2 ? '#c04040' : '#4040c0';
    contexts[i].fillRect(0, 0, 16, 16);
  }
}
