// An empty game that quits after the number of frames in QZ_SETTINGS.
var frames = 0;
var limit = (window.__QZ_SETTINGS || {}).frames || 1;
function frame() { if (++frames >= limit) QZN.quit(); }
