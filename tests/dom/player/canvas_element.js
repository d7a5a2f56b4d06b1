// What the canvas element and its context send to the native side.
(function () {
  // Every batch sent from a mark on: "id widthxheight text".
  const sent = __qzTest.sent;
  const mark = () => sent.length;
  const since = (at) => sent.slice(at).map((s) => s[0] + ' ' + s[1] + 'x' + s[2] + ' ' + s[3]);
  // One frame's batches (of one canvas when an id is given).
  const frame = (id) => {
    const at = mark();
    __flushCanvases();
    return since(at).filter((line) => id === undefined || line.startsWith(id + ' '));
  };

  const a = document.createElement('canvas');
  check('a new canvas is sent once empty', frame(a._id));
  check('then not again', frame(a._id));

  const ctx = a.getContext('2d');
  check('one context', a.getContext('2d') === ctx);
  check('no webgl', a.getContext('webgl'));
  ctx.fillStyle = 'red';
  ctx.fillStyle = 'red';
  ctx.lineWidth = 2;
  ctx.miterLimit = 3;
  check('stored state', ctx.miterLimit);
  ctx.restore();
  ctx.save();
  ctx.translate(5, 6);
  ctx.scale(2, 3);
  ctx.restore();
  check('state ops', frame(a._id));

  const g = ctx.createLinearGradient(0, 0, 10, 0);
  ctx.fillStyle = g;
  g.addColorStop(0, 'red');
  ctx.fillStyle = g;
  g.addColorStop(1, 'blue');
  check('a gradient set twice', frame(a._id));

  ctx.fillRect(0, 0, 1, 1);
  a.width = 300;
  ctx.fillRect(1, 1, 2, 2);
  check('width write with the same size', frame(a._id));
  check('context state after a size write', [ctx.fillStyle, ctx.lineWidth, ctx.getTransform().e].join(','));
  ctx.fillStyle = '#000000';
  ctx.fillRect(0, 0, 1, 1);
  check('a default value after a size write is not recorded', frame(a._id));

  a.width = -5;
  check('negative width', a.width);
  a.width = 'wide';
  a.height = 7.9;
  check('unusable width and a fraction', [a.width, a.height].join('x'));
  a.width = 20;
  a.height = 10;
  frame();

  const drawClear = () => {
    ctx.clearRect(0, 0, 20, 10);
    ctx.fillRect(1, 1, 2, 2);
  };
  drawClear();
  const firstClear = frame(a._id);
  drawClear();
  check('an identical clearing batch is skipped', [firstClear.length, frame(a._id).length, __c2dSkipped].join(','));
  ctx.fillRect(0, 0, 20, 10);
  frame();
  ctx.fillRect(0, 0, 20, 10);
  check('a batch that does not begin with a clear is always sent', frame(a._id));

  // Canvas sources.
  const src = document.createElement('canvas');
  src.width = 4;
  src.height = 4;
  const sctx = src.getContext('2d');
  frame();
  sctx.fillRect(0, 0, 4, 4);
  let at = mark();
  ctx.drawImage(src, 1, 2);
  check('drawImage sends the source first', since(at));
  frame();
  ctx.drawImage(src, 1, 2, 8, 9);
  ctx.drawImage(src, 0, 0, 2, 2, 5, 5, 6, 6);
  check('drawImage forms', frame(a._id));

  // A batch that draws another canvas is never skipped as unchanged.
  const paint = () => {
    ctx.clearRect(0, 0, 20, 10);
    ctx.drawImage(src, 0, 0);
  };
  paint();
  frame();
  sctx.fillRect(1, 1, 1, 1);
  at = mark();
  paint();
  frame();
  check('a clearing batch that draws a canvas is sent again', since(at));

  // The source redrawn after it was drawn: the reader goes first.
  at = mark();
  sctx.clearRect(0, 0, 4, 4);
  sctx.fillStyle = 'blue';
  sctx.fillRect(0, 0, 4, 4);
  ctx.drawImage(src, 0, 0);
  sctx.clearRect(0, 0, 4, 4);
  sctx.fillStyle = 'green';
  sctx.fillRect(0, 0, 4, 4);
  ctx.drawImage(src, 10, 0);
  __flushCanvases();
  check('a redrawn source: each drawImage shows the content it had', since(at));
  src.width = 4;
  frame();

  // Nothing recorded for images that are not ready or are empty.
  ctx.drawImage({ _id: 0, width: 5, height: 5 }, 0, 0);
  ctx.drawImage({ _id: 1000000, _w: 0, width: 0, height: 3 }, 0, 0);
  ctx.drawImage({ _id: 1000001, _w: 3, _h: 2 }, 0, 0);
  ctx.drawImage(null, 0, 0);
  check('images', frame(a._id));

  // Paths and drawing ops as recorded.
  ctx.beginPath();
  ctx.moveTo(1, 2);
  ctx.lineTo(3, 4);
  ctx.quadraticCurveTo(1, 2, 3, 4);
  ctx.bezierCurveTo(1, 2, 3, 4, 5, 6);
  ctx.arc(1, 2, 3, 0, 1);
  ctx.ellipse(1, 2, 3, 4, 0, 0, 1, 1);
  ctx.arcTo(1, 2, 3, 4, 5);
  ctx.rect(0, 0, 1, 1);
  ctx.roundRect(0, 0, 5, 5, [2, 3]);
  ctx.roundRect(0, 0, 5, 5, { x: 4 });
  ctx.roundRect(0, 0, 5, 5, 1.5);
  ctx.roundRect(0, 0, 5, 5);
  ctx.closePath();
  ctx.fill();
  ctx.fill('evenodd');
  ctx.stroke();
  ctx.clip();
  ctx.strokeRect(0, 0, 2, 2);
  ctx.fillText(42, 1, 2);
  ctx.strokeText('t', 1, 2, 50);
  ctx.fillText('n', 1, 2, null);
  ctx.setLineDash([4, 2]);
  check('getLineDash', ctx.getLineDash().join(','));
  ctx.setTransform(2, 0, 0, 2, 1, 1);
  ctx.setTransform({ a: 1, b: 0, c: 0, d: 1, e: 3, f: 4 });
  ctx.resetTransform();
  ctx.rotate(0);
  ctx.globalAlpha = 0.5;
  ctx.globalCompositeOperation = 'lighter';
  ctx.font = 'bold 24px serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  ctx.shadowColor = 'black';
  ctx.shadowBlur = 3;
  ctx.shadowOffsetX = 1;
  ctx.shadowOffsetY = 2;
  ctx.imageSmoothingEnabled = false;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'bevel';
  ctx.strokeStyle = ctx.createPattern();
  check('recorded ops', JSON.parse(frame(a._id)[0].split(' ').slice(2).join(' ')));

  const t1 = ctx.measureText('Hi');
  const t2 = ctx.measureText('Hi');
  check('measureText', [t1.width, t1.actualBoundingBoxAscent.toFixed(2), t1.fontBoundingBoxDescent.toFixed(2), t2.width, __qzTest.measured.filter((t) => t === 'Hi').length].join(','));
  ctx.font = 'italic serif';
  check('a font without a size is ignored', ctx.font);
  ctx.font = '9pt serif';
  check('measureText without a px size', ctx.measureText('x').actualBoundingBoxAscent.toFixed(2));

  const data = ctx.createImageData(2, 1);
  data.data.set([1, 2, 3, 4, 5, 6, 7, 8]);
  ctx.putImageData(data, 3, 4, 0, 0, 1, 1);
  check('putImageData', frame(a._id));
  check('ImageData', [new ImageData(2, 3).data.length, new ImageData(new Uint8ClampedArray(24), 2).height].join(','));

  ctx.fillRect(0, 0, 1, 1);
  at = mark();
  const image = ctx.getImageData(0, 0, 2, 2);
  check('getImageData sends the batch first', [since(at).length, image.width, image.height, image.data.length].join(','));
  ctx.fillRect(0, 0, 1, 1);
  at = mark();
  const png = a.toDataURL('image/jpeg');
  check('toDataURL with a type', [png.slice(0, 22), since(at).length].join(','));
  check('toDataURL without a type', a.toDataURL() === 'qzcanvas:' + a._id);

  const off = new OffscreenCanvas(8, 6);
  check('OffscreenCanvas', [off.tagName, off.width, off.height, off.parentNode, frame(off._id).join(';')].join(','));
  off._drop();
  off.getContext('2d').fillRect(0, 0, 1, 1);
  check('a dropped canvas is not sent', frame(off._id).length);

  const holder = document.createElement('div');
  holder.innerHTML = '<canvas width="200" height="40"></canvas>';
  const minimap = holder.firstChild;
  check('a canvas made by markup is sent at its attribute size', frame(minimap._id).map((line) => line.replace(/^\d+ /, '')));
  minimap.setAttribute('width', '120');
  check('a width attribute clears and resizes the canvas', frame(minimap._id).map((line) => line.replace(/^\d+ /, '')));
  minimap.removeAttribute('height');
  minimap.getContext('2d').fillRect(0, 0, 1, 1);
  minimap.removeAttribute('height');
  check('removing a size attribute gives the default size; removing it again does nothing', frame(minimap._id).map((line) => line.replace(/^\d+ /, '')));

  const layer = document.createElement('canvas');
  document.body.appendChild(layer);
  layer.style.width = '50%';
  check('a screen canvas answers from its style', [layer.getBoundingClientRect().width, layer.getBoundingClientRect().height].join(','));
  check('btoa', btoa('\x00\xff ab'));
  done();
})();
