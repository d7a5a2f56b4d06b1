// The diagnostic lines of QZ_DUMP: the 300th non-empty batch of a canvas,
// and the first changed command of a clearing batch after 5 seconds.
(function () {
  const logged = [];
  const log = QZN.log;
  QZN.log = (...values) => logged.push(values);
  QZN.dump = true;
  const realNow = performance.now;
  let now = 0;
  performance.now = () => now;

  const canvas = document.createElement('canvas');
  canvas.width = 10;
  canvas.height = 10;
  const ctx = canvas.getContext('2d');
  for (let i = 0; i < 299; i++) {
    ctx.fillRect(0, 0, i, 1);
    __flushCanvases();
  }
  check('nothing before the 300th batch', logged.length);
  ctx.fillRect(0, 0, 5, 5);
  __flushCanvases();
  check('the 300th batch', logged.map((v) => v.slice(0, 4).join(' ') + ' ' + v[4]));

  logged.length = 0;
  const frame = (width) => {
    ctx.clearRect(0, 0, 10, 10);
    ctx.fillStyle = 'red';
    ctx.fillRect(1, 2, width, 4);
    __flushCanvases();
  };
  frame(3);
  frame(4);
  check('no change lines before 5 seconds', logged.length);
  now = 6000;
  for (let width = 5; width < 12; width++) frame(width);
  check('change lines, at most four', logged.map((v) => v.join(' ')));
  QZN.dump = false;
  QZN.log = log;
  performance.now = realNow;
  done();
})();
