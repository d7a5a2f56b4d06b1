// Runs after game/key_codes.js (the test puts that file's lines first) and
// logs the keyCode and which of every key press, then of events that the
// game makes itself and of a click. Quits at the time in the settings.
var settings = window.__QZ_SETTINGS || {};

addEventListener('keydown', function (e) { QZN.log('keydown', e.code, e.keyCode, e.which); });
addEventListener('keyup', function (e) { QZN.log('keyup', e.code, e.keyCode, e.which); });
addEventListener('click', function (e) { QZN.log('click', String(e.keyCode), String(e.which)); });

var made = new KeyboardEvent('keydown', { code: 'KeyA', keyCode: 13 });
QZN.log('made with keyCode', made.keyCode, made.which);
made.which = 7;
QZN.log('which written', made.keyCode, made.which);
QZN.log('made without code', String(new KeyboardEvent('keydown', {}).keyCode));

function frame(t) {
  if (t >= settings.until) QZN.quit();
}
