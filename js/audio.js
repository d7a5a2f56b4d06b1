// audio.js
