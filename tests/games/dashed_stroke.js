// A dashed line of half-unit dashes with square caps, stroked under a
// scale of 2 in 40 frames at moving offsets; then the game quits.
const c = document.createElement('canvas');
c.width = 200;
c.height = 48;
document.body.appendChild(c);
const x = c.getContext('2d');
let f = 0;
function frame() {
  x.setTransform(2, 0, 0, 2, 0, 0);
  x.clearRect(0, 0, 100, 24);
  const ox = 34 + 0.5 * f + 3.588 * Math.sin(0.6178 * f), oy = 9 + 3.17 * Math.sin(0.39 * f);
  x.beginPath();
  x.moveTo(ox, oy);
  x.lineTo(ox - 59, oy + 1);
  x.setLineDash([0.5, 1.5]);
  x.lineCap = 'square';
  x.lineWidth = 0.75;
  x.strokeStyle = '#fff';
  x.stroke();
  if (++f === 40) QZN.quit(0);
}
