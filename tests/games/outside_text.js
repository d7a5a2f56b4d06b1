// Writes outside text that holds each character of QZ_SETTINGS' "ends"
// (code points) before the word QZEXIT: in its log, a warning, an error, a
// timer's exception, a rejection nobody handles and a message to the host.
// The host's garbage lines come back in the bridge's JSON errors; once the
// host sends {"end":1}, the next frame throws the same text, which ends the
// run. The game's file name holds the characters too, so every stack line
// does.
var ends = (window.__QZ_SETTINGS || {}).ends || [];
var forged = ends.map(function (code) { return String.fromCodePoint(code) + 'QZEXIT'; }).join('');
var ending = false;
console.log('log' + forged);
console.warn('warn' + forged);
console.error('error' + forged);
setTimeout(function timer() { throw new Error('timer' + forged); }, 0);
Promise.reject(new Error('rejected' + forged));
parent.postMessage('message' + forged);
addEventListener('message', function (event) {
  if (event.data && event.data.end) ending = true;
});
function frame() {
  if (ending) throw new Error('frame' + forged);
}
