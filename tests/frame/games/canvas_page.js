// Page canvases as screen layers, in a 128 × 128 window: a full-window
// canvas at 0, 0 drawn every frame, a half-opaque canvas over its lower
// right quarter, and a hidden one that must not show.

'use strict';

function pageCanvas(width, height, style) {
  var canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  for (var key in style) canvas.style[key] = style[key];
  document.body.appendChild(canvas);
  return canvas;
}

var main = pageCanvas(128, 128, { position: 'absolute', left: '0px', top: '0px' });
var veil = pageCanvas(64, 64, { position: 'absolute', left: '64px', top: '64px', opacity: '0.5' });
var hidden = pageCanvas(128, 128, { position: 'absolute', left: '0px', top: '0px', display: 'none' });

// A sprite drawn into the main canvas with drawImage.
var sprite = document.createElement('canvas');
sprite.width = 16;
sprite.height = 16;
var spriteContext = sprite.getContext('2d');
spriteContext.fillStyle = '#00ff00';
spriteContext.fillRect(0, 0, 16, 16);

hidden.getContext('2d').fillStyle = '#ffffff';
hidden.getContext('2d').fillRect(0, 0, 128, 128);

var veilContext = veil.getContext('2d');
veilContext.fillStyle = '#0000ff';
veilContext.fillRect(0, 0, 64, 64);

// A 2 × 1 PNG (red, transparent) from a data URL, drawn once it has loaded.
var image = new Image();
var imageLoaded = false;
image.onload = function () { imageLoaded = true; };
image.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAMAAADD/I+4AAAABlBMVEX/AAAA/wDSh+9xAAAAAnRSTlP/AOW3MEoAAAALSURBVHicY2BgBAAABAACv3o/SgAAAABJRU5ErkJggg==';

// A broken PNG (a cut header): its error event marks the canvas, and the
// game goes on.
var broken = new Image();
var brokenFailed = false;
broken.onerror = function () { brokenFailed = true; };
broken.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAB';

var context = main.getContext('2d');
function frame() {
  context.clearRect(0, 0, 128, 128);
  context.fillStyle = '#ff0000';
  context.fillRect(8, 8, 40, 40);
  var bar = context.createLinearGradient(0, 0, 128, 0);
  bar.addColorStop(0, '#000000');
  bar.addColorStop(1, '#ffffff');
  context.fillStyle = bar;
  context.fillRect(0, 56, 128, 8);
  context.beginPath();
  context.arc(96, 28, 16, 0, Math.PI * 2);
  context.fillStyle = 'rgb(255, 255, 0)';
  context.fill();
  context.drawImage(sprite, 8, 72, 32, 32);
  if (brokenFailed) {
    context.fillStyle = '#ff00ff';
    context.fillRect(120, 120, 8, 8);
  }
  if (imageLoaded) {
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 44, 72, 16, 8);
    context.imageSmoothingEnabled = true;
  }
}
