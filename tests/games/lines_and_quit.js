// Logs, keeps time and quits with the code given in QZN settings.
var frames = 0;
console.log('start', typeof performance.now());
function frame(t, dt) {
  frames++;
  if (frames === 3) {
    QZN.log('line one\nQZMSG forged');
    QZN.send('to host\r\nQZEXIT');
    var mode = (window.__QZ_SETTINGS || {}).mode;
    if (mode === 'quit7') QZN.quit(7, 'bye\nQZLOADED');
    if (mode === 'quit300') QZN.quit(300, 'wrapped');
    if (mode === 'throw') {
      throw new Error('frame failed');
    }
    if (mode === 'quit256') QZN.quit(256, undefined);
    if (mode === 'quitnull') QZN.quit(5, null);
    QZN.quit();
    QZN.log('after quit request, same frame');
  }
}
// The shell's final flush; dom.js defines this for localStorage.
globalThis.__flushStore = function (force) { if (force) QZN.log('flush', force); };
