// Canvas text end to end in a 160 × 100 window: "Hxgy" in 40px sans-serif
// on white with a blue shadow, and under it a red bar as long as
// measureText says the text is.

'use strict';

var canvas = document.createElement('canvas');
canvas.width = 160;
canvas.height = 100;
canvas.style.position = 'absolute';
canvas.style.left = '0px';
canvas.style.top = '0px';
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
var width = 0;

function frame() {
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, 160, 100);
  context.font = '40px sans-serif';
  context.shadowColor = '#0000ff';
  context.shadowOffsetX = 4;
  context.shadowOffsetY = 4;
  context.fillStyle = '#000000';
  context.fillText('Hxgy', 10, 50);
  context.shadowColor = 'transparent';
  width = context.measureText('Hxgy').width;
  context.fillStyle = '#ff0000';
  context.fillRect(10, 80, width, 6);
}
