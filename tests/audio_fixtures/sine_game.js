// Plays a 440 Hz sine at gain 0.5 until one second of sound has been
// rendered after it started, then quits. Logs "audio natives missing" when
// the player has no audio natives.
var context = null;
var frames = 0;
var startedBy = -1;  // audio time in the frame after the one that sent the sine
var mode = (window.__QZ_SETTINGS || {}).mode;

function frame(t, dt) {
  frames++;
  if (frames === 1) {
    if (typeof QZN.audioRate() !== 'number') {
      QZN.log('audio natives missing');
      QZN.quit();
      return;
    }
    context = new AudioContext();
    var osc = context.createOscillator();
    var gain = context.createGain();
    gain.gain.value = 0.5;
    osc.connect(gain);
    gain.connect(context.destination);
    osc.start();
    QZN.log('rate ' + context.sampleRate);
  }
  // The first frame sends the sine at its end.
  if (frames === 2 && context) startedBy = context.currentTime;
  // Without a device the audio clock stays at 0: stop after a few frames.
  var advanced = startedBy >= 0 && context.currentTime > startedBy + 1.0;
  if (context && (advanced || (mode === 'silent' && frames > 10))) {
    QZN.log('time ' + (advanced ? 'advanced' : 'still'));
    QZN.quit();
  }
}
