// Answers the host: a message {"echo": n} is posted back to the parent as
// it came, and a message {"flood": n} makes the game write n log lines and
// n messages of 1 KB to the host at once, then log "flooded". Says "ready"
// after 10 frames.
var frames = 0;
var kilobyte = new Array(1001).join('x');
window.addEventListener('message', function (event) {
  var data = event.data;
  if (data && typeof data.echo === 'number') parent.postMessage({ echo: data.echo });
  if (data && typeof data.flood === 'number') {
    for (var i = 0; i < data.flood; i++) {
      console.log('line', i);
      parent.postMessage({ n: i, pad: kilobyte });
    }
    console.log('flooded');
  }
});
function frame() {
  frames++;
  if (frames === 10) console.log('ready');
}
