// Counts its runs in localStorage and quits in the first frame: through
// window.close() when QZ_SETTINGS says {"mode":"close"}, else through
// QZN.quit(), after which the shell's final flush saves the store.
var runs = Number(localStorage.getItem('runs') || 0) + 1;
localStorage.setItem('runs', runs);
localStorage.setItem('name', 'Ира');
console.log('run', runs, localStorage.getItem('name'));
function frame() {
  if ((window.__QZ_SETTINGS || {}).mode === 'close') window.close();
  else QZN.quit();
}
