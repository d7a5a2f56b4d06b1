// Declares at its top level the names the settings script uses inside, and
// logs what the settings put into localStorage and which of those names are
// globals.
const o = 'game o';
let s = 'game s';
function frame() {
  const left = ['s', 'o', 'e'].filter(function (name) {
    return Object.prototype.hasOwnProperty.call(globalThis, name);
  });
  QZN.log('sound', localStorage.getItem('quzelle.sound'));
  QZN.log('settings', JSON.stringify(window.__QZ_SETTINGS));
  QZN.log('globals left: ' + (left.join(',') || 'none') + "; the game's own: " + o + ', ' + s);
  QZN.quit();
}
