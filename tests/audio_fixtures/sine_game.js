// Plays a 440 Hz sine at gain 0.5 until one second of sound has been
// rendered, then quits. Logs "audio natives missing" when the player has
// no audio natives.
var context = null;
var frames = 0;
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
  // Without a device the audio clock stays at 0: stop after a few frames.
  if (context && (context.currentTime > 1.0 || (mode === 'silent' && frames > 10))) {
    QZN.log('time ' + (context.currentTime > 1.0 ? 'advanced' : 'still'));
    QZN.quit();
  }
}
