// Keeps a value in localStorage and runs until it is stopped.
localStorage.setItem('seen', 'yes');
var frames = 0;
function frame() {
  if (++frames === 1) QZN.log('running');
}
