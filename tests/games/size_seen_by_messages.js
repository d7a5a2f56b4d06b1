// Says "ready" after 20 frames; logs each resize event and each message from
// the host with the page's size as the listener sees it.
var frames = 0;
window.addEventListener('resize', function () { QZN.log('resize ' + innerWidth + 'x' + innerHeight); });
window.addEventListener('message', function (event) {
  QZN.log('message ' + JSON.stringify(event.data) + ' sees ' + innerWidth + 'x' + innerHeight);
});
function frame() {
  if (++frames === 20) QZN.log('ready');
}
