// Says "ready" after 20 frames; the frame in which a message from the host
// arrives logs the page's size.
var frames = 0;
var asked = false;
window.addEventListener('message', function () { asked = true; });
function frame() {
  frames++;
  if (frames === 20) QZN.log('ready');
  if (asked) QZN.log('size ' + innerWidth + 'x' + innerHeight);
  asked = false;
}
