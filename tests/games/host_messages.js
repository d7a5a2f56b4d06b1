// Logs each message from the host and keeps the numbered ones in
// localStorage; a burst of numbered lines is checked for order and logged
// once whole.
var seen = [];
var burst = 0;
var burstInOrder = true;
window.addEventListener('message', function (event) {
  var data = event.data;
  if (data && typeof data.burst === 'number') {
    if (data.burst !== burst) burstInOrder = false;
    burst++;
    if (burst === 10000) QZN.log('burst', burst, burstInOrder ? 'in order' : 'out of order');
    return;
  }
  QZN.log('message', JSON.stringify(data));
  if (data && typeof data.n === 'number') {
    seen.push(data.n);
    localStorage.setItem('seen', seen.join(','));
  }
});
function frame() {}
