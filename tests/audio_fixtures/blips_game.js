// A busy game's sound: a dozen short blips for every 1/60 s of audio time,
// for 20 s, each through its own gain into a master gain that the game
// keeps; then, after 4 s of silence, one more blip through the same master.
// A blip is 20 ms of the constant 1 at gain 0.01, so the captured level
// counts the blips that sound. The blips begin on a whole second of audio
// time once the first frames are past, logged as "begin" with that second;
// the game quits a second after the last blip.
// Each frame first logs "sent" with the audio time before which every blip
// has gone to the audio thread (at the end of the frame before): the test
// lets audio time run only that far, however slow the frames are.
var context = null;
var master = null;
var sound = null;
var frames = 0;
var begin = -1;
var slot = 0;  // the next 1/60 s slot of audio time to schedule
var lastBlip = false;
var sentUntil = -1;

function blip(at) {
  var source = context.createBufferSource();
  var gain = context.createGain();
  source.buffer = sound;
  gain.gain.value = 0.01;
  source.connect(gain);
  gain.connect(master);
  source.start(at);
}

function frame() {
  frames++;
  if (sentUntil >= 0) QZN.log('sent ' + sentUntil);
  if (context === null) {
    context = new AudioContext();
    master = context.createGain();
    master.connect(context.destination);
    sound = context.createBuffer(1, Math.round(context.sampleRate * 0.02), context.sampleRate);
    sound.getChannelData(0).fill(1);
    QZN.log('rate ' + context.sampleRate);
  }
  var now = context.currentTime;
  if (begin < 0) {
    if (frames < 10) return;
    begin = Math.ceil(now) + 1;
    QZN.log('begin ' + begin);
  }
  // Scheduled ahead, so that a slow frame leaves no gap.
  while (slot < 20 * 60 && begin + slot / 60 < now + 1) {
    for (var i = 0; i < 12; i++) blip(begin + slot / 60);
    slot++;
  }
  if (!lastBlip && now > begin + 23) {
    lastBlip = true;
    blip(begin + 24);
  }
  if (slot < 20 * 60) {
    sentUntil = begin + slot / 60;
  } else {
    sentUntil = lastBlip ? Infinity : begin + 24;
  }
  if (now > begin + 25) QZN.quit();
}
