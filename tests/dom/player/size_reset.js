// A size write after state changes; the test feeds the batches to the
// native canvas and checks that its state is back at the defaults.
(function () {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 32;
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = 'red';
  ctx.lineWidth = 5;
  ctx.translate(7, 9);
  ctx.save();
  ctx.globalAlpha = 0.25;
  __flushCanvases();
  canvas.width = 64;
  ctx.fillStyle = '#000000';
  ctx.lineWidth = 1;
  ctx.fillRect(0, 0, 4, 4);
  __flushCanvases();
  check('batches', __qzTest.sent);
  done();
})();
