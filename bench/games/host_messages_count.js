// Counts the host's messages and times its frames while they come: says
// "ready" after 10 frames, then, once a second of the player's clock, the
// messages so far and the longest interval between two frame starts since
// the first message, and "done" with both once the count in QZ_SETTINGS has
// arrived.
var wanted = (window.__QZ_SETTINGS || {}).messages || 0;
var received = 0;
var frames = 0;
var lastStart = 0;
var worst = 0;
var lastReport = 0;
window.addEventListener('message', function () { received++; });
function frame() {
  var start = QZN.clock();
  frames++;
  if (received > 0 && wanted > 0) worst = Math.max(worst, start - lastStart);
  lastStart = start;
  if (frames === 10) QZN.log('ready');
  if (wanted > 0 && received >= wanted) {
    QZN.log('done', received, 'worst', worst.toFixed(1));
    wanted = 0;
  } else if (wanted > 0 && received > 0 && start - lastReport >= 1000) {
    QZN.log('so far', received, 'worst', worst.toFixed(1));
    lastReport = start;
  }
}
